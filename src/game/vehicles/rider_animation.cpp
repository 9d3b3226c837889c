/*
 * Chooses a rider's clip and lean from flags copied off the driving component on the same object.
 * For the player, the rules in Update() run from weakest to strongest and only record a wish; the
 * last one is applied at the end, so two clips do not compete within a frame. A coroutine times
 * the intro cameras and steers Update() through camMain. The computer rider takes one step a frame
 * instead: start riding, jump or lean. Both bind their clips in Start(), before anything is faded
 * or leaned.
 */
#include "game/vehicles/rider_animation.h"

#include <string>

#include "game/state/constant_init.h"
#include "game/vehicles/car_ai_control.h"
#include "game/vehicles/car_user_control.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"

namespace kelvane {
namespace {

constexpr int32_t kLeanLayer = 10;

// Prepares a lean clip to be posed by hand on top of another layer's clip. The clamped wrap mode
// matters because Lean() gives one of the pair a negative time whenever the lean is not 0.
void SetUpLean(kv::AnimationState* s) {
  if (!s) return;
  s->layer = kLeanLayer;
  s->blendMode = kv::BlendMode::kAdditive;
  s->wrapMode = kv::WrapMode::kClampForever;
  s->enabled = true;
  s->weight = 1;
  // The lean is set by code every frame; it must not run on by itself in a
  // frame where no rule sets it.
  s->speed = 0;
}

void Show(kv::Transform* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------- RiderClips

bool RiderClips::Bind(kv::GameObject& owner, kv::AnimationState*& left, kv::AnimationState*& right) {
  anim_ = owner.GetComponentInChildren<kv::Animation>(true);
  left = right = nullptr;
  // With anim_ and both handles null, the other methods do nothing, so the components can ignore
  // this result.
  if (!anim_) return false;
  left = anim_->State("LEFT");
  right = anim_->State("RIGHT");
  SetUpLean(left);
  SetUpLean(right);
  Lean(left, right, 0);
  if (kv::AnimationState* standing = anim_->State("STANDING")) standing->wrapMode = kv::WrapMode::kLoop;
  Play("STANDING");
  return true;
}

void RiderClips::FadeTo(std::string_view name, float fadeLength) {
  if (!anim_) return;
  kv::AnimationState* s = anim_->State(name);
  if (!s) return;
  if (s->enabled) {
    // Already fading in on our request: let the fade run on.
    if (fading_ == name && s->fading() && s->weight >= fadingWeight_) {
      // The stored weight follows the fade upwards, so a drop shows that something else is now
      // fading the clip out. After 0.2 and 0.5, a weight of 0.4 fails the test above and a new
      // cross-fade begins.
      fadingWeight_ = s->weight;
      return;
    }
    // Already fully in, with nothing else of its layer holding on.
    if (!s->fading() && s->weight >= 1) {
      bool alone = true;
      // Another enabled clip on this layer that is not fading would go on blending in, so it calls
      // for a real cross-fade. Clips already fading do not count.
      for (const auto& o : anim_->states())
        if (o.get() != s && o->layer == s->layer && o->enabled && !o->fading()) alone = false;
      if (alone) {
        fading_ = std::string(name);
        fadingWeight_ = s->weight;
        return;
      }
    }
  }
  anim_->CrossFade(name, fadeLength);
  fading_ = std::string(name);
  fadingWeight_ = s->weight;
}

void RiderClips::Play(std::string_view name) {
  if (!anim_) return;
  anim_->Play(name);
  fading_.clear();
}

// One value drives both clips in opposite directions: a lean of 0.5 puts RIGHT halfway and LEFT at
// -0.5, while -1 puts LEFT at its end and RIGHT at -1.
void RiderClips::Lean(kv::AnimationState* left, kv::AnimationState* right, float lean) {
  if (left) left->SetNormalizedTime(-lean);
  if (right) right->SetNormalizedTime(lean);
}

// ---------------------------------------------------------------- AnimationPlaying

void AnimationPlaying::Reflect(kv::Fields<AnimationPlaying>& f) {
  f.Add("inputSteer", &AnimationPlaying::inputSteer)
      .Add("forwardSteer", &AnimationPlaying::forwardSteer)
      .Add("tempPos", &AnimationPlaying::tempPos)
      .Add("gameStarted", &AnimationPlaying::gameStarted)
      .Add("camera1", &AnimationPlaying::camera1)
      .Add("camera2", &AnimationPlaying::camera2)
      .Add("camera3", &AnimationPlaying::camera3)
      .Add("camera1Time", &AnimationPlaying::camera1Time).Range(0, 1000)
      .Add("camera2Time", &AnimationPlaying::camera2Time).Range(0, 1000)
      .Add("keyCam1", &AnimationPlaying::keyCam1).Range(1, 4)
      .Add("keyCam2", &AnimationPlaying::keyCam2).Range(1, 5)
      .Add("camMain", &AnimationPlaying::camMain)
      .Add("mainCamera", &AnimationPlaying::mainCamera)
      .Add("start", &AnimationPlaying::start)
      .Add("jumpFlag", &AnimationPlaying::jumpFlag)
      .Add("jumpFlagSpeed", &AnimationPlaying::jumpFlagSpeed)
      .Add("ride", &AnimationPlaying::ride)
      .Add("wheelie", &AnimationPlaying::wheelie)
      .Add("riding2", &AnimationPlaying::riding2)
      .Add("frontBreak", &AnimationPlaying::frontBreak)
      .Add("onGround", &AnimationPlaying::onGround)
      .Add("st", &AnimationPlaying::st).Range(1, 5)
      .Add("stuntFlag", &AnimationPlaying::stuntFlag)
      .Add("gameEnd", &AnimationPlaying::gameEnd)
      .Add("playerDone", &AnimationPlaying::playerDone)
      .Add("random_no", &AnimationPlaying::random_no)
      .Add("playStand", &AnimationPlaying::playStand)
      .Add("stopLRAnim", &AnimationPlaying::stopLRAnim)
      .Add("b4Riding", &AnimationPlaying::b4Riding)
      .Add("enemy_hitWalls", &AnimationPlaying::enemy_hitWalls)
      .Add("key", &AnimationPlaying::key)
      .Add("moveBack", &AnimationPlaying::moveBack)
      .Add("backBreak", &AnimationPlaying::backBreak)
      .Add("riding1", &AnimationPlaying::riding1);
}

void AnimationPlaying::Start() {
  startMainCam = false;
  clips_.Bind(gameObject(), leanLeft, leanRight);
  StartCoroutine(IntroCameras());
}

// Runs on a fixed timetable: camera1 until 2 s, camera2 until 4 s, camera3 until 5.8 s. Nothing
// here switches camera1 on, so it must already be active. Missing cameras are skipped without
// shortening the waits.
kv::Routine AnimationPlaying::IntroCameras() {
  co_await kv::WaitForSeconds(2);
  Show(camera1, false);
  Show(camera2, true);
  co_await kv::WaitForSeconds(2);
  Show(camera2, false);
  Show(camera3, true);
  camMain = true;
  co_await kv::WaitForSeconds(1.8);
  Show(camera3, false);
  if (mainCamera) {
    kv::Camera* cam = mainCamera->gameObject().GetComponentInChildren<kv::Camera>(true);
    if (cam) cam->farClip = kRaceFarClip;
  }
  camMain = false;
  start = true;
  startMainCam = true;
}

// Moves the first two cameras along their own axes, on show or not. At its default 8 units per
// second, the second has thus covered about 16 units when it appears at 2 s.
void AnimationPlaying::GlideIntroCameras(float dt) {
  auto glide = [dt](kv::Transform* cam, int32_t pattern, float speed) {
    if (!cam) return;
    kv::Vec3 v{0};
    switch (pattern) {
      case 1:
        v = {-speed, 0, 0};
        break;
      case 2:
        v = {0, 0, -speed};
        break;
      case 3:
        v = {0, 0, speed};
        break;
      case 4:
        v = {speed, 0, 0};
        break;
      default:
        return;
    }
    cam->Translate(v * dt, kv::Space::kSelf);
  };
  glide(camera1, keyCam1, static_cast<float>(camera1Time));
  if (keyCam2 == 5) {
    if (camera2) camera2->Translate(kv::Vec3{4.0f, 0, -2.5f} * dt, kv::Space::kSelf);
  } else {
    glide(camera2, keyCam2, static_cast<float>(camera2Time));
  }
}

void AnimationPlaying::Update() {
  // The bike control on the same object keeps the riding flags.
  if (const CarUserControl* bike = GetComponent<CarUserControl>()) {
    // jumpFlag is not copied: the rules below own it as a latch meaning that RIDING has been asked
    // for. Without a bike control the fields keep their last values.
    ride = bike->ride, wheelie = bike->wheelie, jumpFlagSpeed = bike->jumpFlagSpeed, riding2 = bike->riding2;
    frontBreak = bike->frontBreak, onGround = bike->onGround, stuntFlag = bike->stuntFlag, st = bike->st;
    inputSteer = bike->inputSteer, forwardSteer = bike->forwardSteer;
  }
  const int32_t state = Constant_Init::gameState;
  const float dt = static_cast<float>(time().deltaTime);

  // 1. Intro cameras.
  if (camMain) {
    if (camera3) {
      const kv::Vec3 rider = transform().position();
      camera3->RotateAround(rider, kv::math::kUp, kOrbitSpeed * dt);
      camera3->LookAt(rider);
    }
  } else if (state == GameState::kNotStarted) {
    GlideIntroCameras(dt);
  }

  // The clip and the lean are decided over the rules below, later rules
  // overriding earlier ones, and applied once.
  enum class Apply { kNone, kFade, kPlay };
  Apply apply = Apply::kNone;
  std::string clip;
  bool leanSet = false;
  float lean = 0;
  auto fade = [&](std::string name) {
    apply = Apply::kFade;
    clip = std::move(name);
  };
  auto setLean = [&](float v) {
    leanSet = true;
    lean = v;
  };

  // Needed for a bike at rest at the finish, since rule 2 sets a lean only while ride is true.
  if (state == GameState::kWon || state == GameState::kLost) setLean(0);

  // 2. Lean, or standing while not moving.
  if (ride) {
    // The 0 used in the air lasts only if rule 3 leaves the lean alone, as in a stunt; with
    // jumpFlag set and no stunt, rule 3 puts inputSteer back during a race.
    setLean(state == GameState::kRacing && onGround ? inputSteer : 0);
  } else {
    fade("STANDING");
    jumpFlag = false;
  }

  // 3. Clip choice.
  if (state == GameState::kWon) {
    riding1 = riding2 = false;
    fade("WIN");
  } else if (state == GameState::kLost) {
    riding1 = riding2 = false;
    apply = Apply::kPlay;
    clip = "LOSE";
  } else if (!onGround && stuntFlag) {
    // An st of 3 gives STUNT_03. Clearing the latch below lets RIDING be asked for again after the
    // landing.
    fade("STUNT_0" + std::to_string(st));
    jumpFlag = false;
  } else if (jumpFlag || state != GameState::kRacing || !ride || forwardSteer <= 0) {
    // Reached with RIDING already asked for, outside the race, or without forward speed. No clip
    // is chosen here, so a STANDING from rule 2 is kept.
    setLean(state == GameState::kNotStarted ? 0 : inputSteer);
  } else {
    jumpFlag = true;
    gameStarted = true;
    fade("RIDING");
  }

  // 4. Rolling backwards.
  if (forwardSteer < -1) {
    // Being last, this overrides even WIN and LOSE. Slow backward rolling, such as -0.5, does not
    // count.
    fade("BACK");
    jumpFlag = false;
  }

  if (leanSet) RiderClips::Lean(leanLeft, leanRight, lean);
  if (apply == Apply::kFade) clips_.FadeTo(clip);
  if (apply == Apply::kPlay) clips_.Play(clip);
}

KV_REGISTER_COMPONENT(AnimationPlaying)

// ---------------------------------------------------------------- AnimationController

void AnimationController::Reflect(kv::Fields<AnimationController>& f) {
  f.Add("inputSteer", &AnimationController::inputSteer)
      .Add("tempPos", &AnimationController::tempPos)
      .Add("gameStarted", &AnimationController::gameStarted)
      .Add("stand", &AnimationController::stand)
      .Add("riding2", &AnimationController::riding2)
      .Add("enemyJumpFlag", &AnimationController::enemyJumpFlag)
      .Add("jumpEffect", &AnimationController::jumpEffect)
      .Add("inputHorizontal", &AnimationController::inputHorizontal);
}

void AnimationController::Start() { clips_.Bind(gameObject(), leanLeft, leanRight); }

// Plays the jump at 1.5 times its speed and waits to match: a clip of 1.2 s holds RIDING back for
// 0.8 s. Without the clip it ends at once.
kv::Routine AnimationController::Jump() {
  kv::Animation* anim = clips_.animation();
  kv::AnimationState* jump = anim ? anim->State("JUMP_1") : nullptr;
  if (!jump) co_return;
  jump->speed = kJumpSpeed;
  clips_.Play("JUMP_1");
  jump->SetTime(0);  // a jump during a jump starts over
  // The clip runs for its length over its speed; riding takes over as it ends.
  co_await kv::WaitForSeconds(jump->length() / kJumpSpeed);
  clips_.FadeTo("RIDING");
}

void AnimationController::Update() {
  // The rider's driver on the same object keeps these flags.
  if (const CarAIControl* driver = GetComponent<CarAIControl>()) {
    inputSteer = driver->inputSteer, riding2 = driver->riding2;
    stand = stand || driver->stand;
  }
  if (Constant_Init::gameState == GameState::kRacing && !gameStarted) {
    gameStarted = true;
    clips_.FadeTo("RIDING");
  } else if (enemyJumpFlag) {
    enemyJumpFlag = false;
    if (jumpEffect) world().Instantiate(jumpEffect, transform().position(), kv::Quat{1, 0, 0, 0}, &transform());
    // The old coroutine must go first, or its pending fade to RIDING would cut into the new jump.
    if (jump_) StopCoroutine(jump_);
    jump_ = StartCoroutine(Jump());
  } else {
    // Steering of 0.1 already asks for full lean, and anything within 0.01 of centre falls in the
    // dead zone. In a frame of 0.02 s the lean closes 12% of the gap to its target, or 40% when
    // settling upright.
    float target = inputSteer * 10.0f;
    inputHorizontal = target;
    float rate = kLeanRate;
    if (target > -kDeadZone && target < kDeadZone) {
      target = 0;
      rate = kSettleRate;
    }
    tempPos = kv::math::Lerp(tempPos, kv::Vec3{target, 0, 0}, static_cast<float>(time().deltaTime) * rate);
    RiderClips::Lean(leanLeft, leanRight, tempPos.x);
  }
  // Runs after the branches, so standing wins over a RIDING fade asked for above.
  if (stand) clips_.FadeTo("STANDING");
}

KV_REGISTER_COMPONENT(AnimationController)

}  // namespace kelvane
