#include "game/vehicles/car_user_control.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/camera/camera_control.h"
#include "game/crashes/player_recovery.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/state/rider_input.h"
#include "game/track/race_timer.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/player_jump.h"
#include "game/vehicles/steering_feel.h"
#include "platform/analytics/analytics.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/components.h"

namespace kelvane {
namespace {

constexpr float kBoostGain = 15;          // world units per second the booster adds to the top speed
constexpr double kBoostSeconds = 8;       // game seconds a booster lasts
constexpr int kFlickerCount = 17;         // exhaust blinks of the start flicker
constexpr double kFlickerHalf = 0.15;     // game seconds on, then off
constexpr float kLapEndEarly = 18;        // world units before the lap length that count as the lap end
constexpr float kCruiseShare = 0.15f;     // share of the top speed where the cruising effects start
constexpr float kRidingClipRate = 0.02f;  // "RIDING" playback speed per world unit per second

void Show(kv::Transform* t, bool on) {
  if (t && t->gameObject().activeSelf() != on) t->gameObject().SetActive(on);
}
void Show(kv::GameObject* o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
}

// A descendant of `root` by name, active or not.
kv::Transform* FindBelow(kv::Transform& root, std::string_view name) {
  for (kv::Transform* c : root.children()) {
    if (c->gameObject().name() == name) return c;
    if (kv::Transform* t = FindBelow(*c, name)) return t;
  }
  return nullptr;
}

bool RaceOver() { return Constant_Init::gameState == GameState::kWon || Constant_Init::gameState == GameState::kLost; }

}  // namespace

void CarUserControl::Reflect(kv::Fields<CarUserControl>& f) {
  f.Add("smoke", &CarUserControl::smoke)
      .Add("water", &CarUserControl::water)
      .Add("collisionSpark", &CarUserControl::collisionSpark)
      .Add("effect", &CarUserControl::effect)
      .Add("effect1", &CarUserControl::effect1)
      .Add("effect2", &CarUserControl::effect2)
      .Add("exhaust1", &CarUserControl::exhaust1)
      .Add("exhaust2", &CarUserControl::exhaust2)
      .Add("exhaust3", &CarUserControl::exhaust3)
      .Add("riderModel", &CarUserControl::riderModel)
      .Add("steerPull", &CarUserControl::steerPull)
      .Add("assistPull", &CarUserControl::assistPull)
      .Add("assistRate", &CarUserControl::assistRate);
}

void CarUserControl::Awake() {
  car = GetComponent<CarController>();
  for (auto& c : gameObject().components())
    if (auto* r = dynamic_cast<PlayerRecovery*>(c.get())) hitWallsScript = r;
  mobileInputFlag = false;
  saveMaxSpeed = car ? car->topSpeed : 0.0f;
  // Effects the scene leaves unset are the bike model's parts of the same name.
  kv::Transform& root = transform();
  if (!exhaust1) exhaust1 = FindBelow(root, "exhaust");
  if (!exhaust2) exhaust2 = FindBelow(root, "exhaust2");
  if (!exhaust3) exhaust3 = FindBelow(root, "exhaust3");
  if (!effect) effect = FindBelow(root, "effect");
  if (!effect1) effect1 = FindBelow(root, "effect1");
  if (!effect2) effect2 = FindBelow(root, "effect2");
  if (!smoke)
    if (kv::Transform* t = FindBelow(root, "smoke")) smoke = &t->gameObject();
  if (!water)
    if (kv::Transform* t = FindBelow(root, "water")) water = &t->gameObject();
}

void CarUserControl::Start() {
  TimeGUI::timeEnable = true;
  JumpGUI::jumpEnable = true;
  MonitorState::oneOnOn_Flag = OneOnOne::kNobody;
  if (auto* a = world().service<kv::Analytics>())
    a->AddProgressionEvent(kv::ProgressionStatus::kStart,
                           "Startlevel_" + std::to_string(Constant_Init::LevelSelection));
}

bool CarUserControl::Crashed() const { return hitWallsScript && hitWallsScript->isCrashed(); }

kv::Animation* CarUserControl::RiderAnimation() {
  if (!animationLooked_) {
    animationLooked_ = true;
    animation_ = gameObject().GetComponentInChildren<kv::Animation>(true);
  }
  return animation_;
}

void CarUserControl::FixedUpdate() {
  if (!car) return;
  // The wheels on the road are ground contact too: the chassis only touches
  // the ground when the bike falls over, and leaves it again at the put-back.
  if (car->IsGrounded()) onGround = true;
  if (RaceStep()) DriveStep();
}

bool CarUserControl::RaceStep() {
  const int32_t state = Constant_Init::gameState;

  // 1. Head-to-head: the opponent reached the end first.
  if (MonitorState::isOneOnOneRace && MonitorState::oneOnOn_Flag == OneOnOne::kOpponentFirst) {
    MonitorState::oneOnOn_Flag = OneOnOne::kLossApplied;
    Constant_Init::gameState = GameState::kLost;
    car->CurrentSpeed = 0;
    return false;
  }

  // 2. Booster push.
  if (speedPower && car->CurrentSpeed <= car->MaxSpeed) car->CurrentSpeed += 1;

  // 3. Shown speed.
  Constant_Init::playerCarSpeed = car->CurrentSpeed < 0 ? 0 : static_cast<int32_t>(car->CurrentSpeed * 3);

  // 4. After the race the bike winds down by one speed unit per step.
  if (RaceOver() && Constant_Init::playerCarSpeed > 0) {
    Constant_Init::playerCarSpeed -= 1;
    car->CurrentSpeed -= 1;
    Show(exhaust1, false);
  }

  const float speed = car->CurrentSpeed;

  // 5. Rider state from speed.
  if (state == GameState::kRacing) {
    if (speed > 3) {
      ride = true;
      wheelie = false;
      jumpFlagSpeed = true;
      wheelieFlag = true;
      startFlag = true;
    } else if (speed > 2 && !wheelieFlag && !startFlag) {
      wheelie = true;
      ride = true;
      fovStart = true;
    } else if (speed > 2 && speed <= 10 && wheelieFlag) {
      ride = true;
      jumpFlagSpeed = true;
    } else if (speed <= 0) {
      ride = false;
      wheelie = false;
    }
  }

  // 6. The start flicker, once, during the countdown.
  const bool countingDown = state != GameState::kRacing && !RaceOver();
  if (countingDown && startEffect) {
    startEffect = false;
    StartCoroutine(starting());
  }

  // 7. The riding clip keeps pace with the bike.
  if (state == GameState::kRacing && speed > 0)
    if (kv::Animation* anim = RiderAnimation())
      if (kv::AnimationState* riding = anim->State("RIDING")) riding->speed = speed * kRidingClipRate;

  // 8. Cruising effects.
  CruisingEffects(speed);

  // 9. Not driven before the start.
  if (state == GameState::kNotStarted) return false;

  // 10. Half distance.
  const float lap = Constant_Init::TotalTrackLength * static_cast<float>(Constant_Init::lapCount);
  if (!halfWay && Constant_Init::playerDistanceCrossed >= lap * 0.5f) halfWay = true;

  // 11. Lap end.
  if (Constant_Init::playerDistanceCrossed >= lap - kLapEndEarly || gameEnd) {
    if (Constant_Init::lapCount < Constant_Init::noOfLaps) {
      Constant_Init::lapCount += 1;
      gameEnd = false;
      return false;
    }
    // The race end is decided in the first step the rider is racing past the
    // line: a crash that slides the bike over it waits for the put-back, and
    // the race ends as soon as the rider is back on the bike. A race already
    // decided (time up) keeps its result.
    const int32_t now = Constant_Init::gameState;
    if (executeOnce && (now == GameState::kRacing || RaceOver())) {
      executeOnce = false;
      if (now == GameState::kRacing)
        Constant_Init::gameState = Constant_Init::playerPosition < 4 ? GameState::kWon : GameState::kLost;
      mobileInputFlag = true;
      Show(smoke, false);
      Show(water, false);
    }
    return executeOnce;  // until then the bike is driven (with no input while crashed)
  }
  return true;
}

void CarUserControl::CruisingEffects(float speed) {
  const int32_t state = Constant_Init::gameState;
  if (state == GameState::kRacing && speed >= kCruiseShare * car->MaxSpeed) {
    // The look-back view would show the flames from behind.
    const bool lookingBack = CameraControl::backCam;
    Show(effect1, !lookingBack);
    Show(exhaust1, !lookingBack);
    Show(exhaust2, false);
    Show(effect, false);
    shakeCamera = true;
    if (riderModel) {
      // The rider's jitter draws from a generator of its own, so a cosmetic
      // shake never moves the race's random sequence.
      vibration_ ^= vibration_ << 13;
      vibration_ ^= vibration_ >> 17;
      vibration_ ^= vibration_ << 5;
      riderModel->SetLocalRotation(kv::math::FromEuler(kv::Vec3(static_cast<float>(vibration_ & 1u), 0, 0)));
    }
    jumpFlagSpeed = true;
    riding2 = true;
    Show(exhaust3, speedPower);
    Show(effect2, speedPower);
    if (onGround) PlayerJump::jumpCondition = true;
    fov = true;
  } else if (!fovStart && state != GameState::kNotStarted) {
    PlayerJump::jumpCondition = false;
    Show(effect, false);
    Show(effect1, false);
    Show(effect2, false);
    Show(exhaust1, false);
    Show(exhaust2, false);
    Show(exhaust3, false);
    jumpFlagSpeed = false;
    riding2 = false;
    fov = false;
    shakeCamera = false;
  }
}

void CarUserControl::DriveStep() {
  // The rider's controls of this step: the keys, pad, touch buttons or tilt, the autopilot or a replay.
  const RiderInput& rider = RiderControls::current;
  const bool racing = Constant_Init::gameState == GameState::kRacing;
  const float s = rider.lean;
  const float v = -rider.brake;

  // Full throttle unless braking; the brake only bites above two thirds of the top speed.
  float t = 0;
  if (v < 0) {
    breakFlag = true;
    t = car->CurrentSpeed > car->MaxSpeed / 1.5f ? v : 1.0f;
  } else {
    breakFlag = false;
    t = racing ? 1.0f : 0.0f;
  }

  if (Crashed()) {
    car->CurrentSpeed = 0;
    Constant_Init::playerCarSpeed = 0;
    speedPower = false;
    Show(exhaust3, false);
    Show(effect2, false);
    t = 0;
  }

  frontBreak = car->CurrentSpeed > 0 && t < 0;
  shakeCam = hitWallsScript && hitWallsScript->cameraShake();
  inputSteer = wheelie ? 0.0f : s;
  forwardSteer = car->CurrentSpeed;

  tempPos = kv::Vec3(RiderControls::tilt, 0, 0);

  float steering = 0;
  float throttle = 0;
  if (racing) {
    steering = rider.steer;
    // Tilt, keys and stick alike: the faster the bike, the less lock.
    const float speedNow = car->CurrentSpeed;
    steering = std::clamp(steering, -1.0f, 1.0f) *
               SpeedSteerShare(speedNow, car->LockAt(speedNow), car->WheelBase(), PullAt(speedNow, steerPull));
    throttle = t;
  }
  car->Drive(steering, throttle);
  if (racing && !Crashed()) Assist();

  Show(smoke, t != 0 && racing);
  if (!racing) Show(water, false);

  if (booster) {
    booster = false;
    StartCoroutine(boostOn());
  }
}

// The pull `atCornering` holds up to the cornering speed (two thirds of the
// top speed, the slowest the brake takes the bike to); above it the pull falls
// as 1 / speed, so full lock on a straight is a lane change, not a swerve.
float CarUserControl::PullAt(float speed, float atCornering) const {
  const float cornering = car->MaxSpeed / 1.5f;
  const float v = std::abs(speed);
  return v > cornering && cornering > 0 ? atCornering * cornering / v : atCornering;
}

// A turn running away beyond what the steering may ask (the rear stepping
// out) is braked, on the ground only: in the air the kit damps the spin.
void CarUserControl::Assist() {
  kv::Rigidbody* body = car->rigidbody();
  if (!body || !car->IsGrounded()) return;
  const kv::Vec3 up = transform().up();
  const float yaw = glm::dot(body->angularVelocity(), up);
  const float push = YawAssist(car->CurrentSpeed, yaw, PullAt(car->CurrentSpeed, assistPull), assistRate);
  if (push != 0) body->AddTorque(up * push, kv::ForceMode::kAcceleration);
}

kv::Routine CarUserControl::starting() {
  for (int i = 0; i < kFlickerCount; ++i) {
    Show(exhaust1, true);
    co_await kv::WaitForSeconds(kFlickerHalf);
    Show(exhaust1, false);
    co_await kv::WaitForSeconds(kFlickerHalf);
  }
}

kv::Routine CarUserControl::boostOn() {
  if (!speedPower && car) car->MaxSpeed += kBoostGain;
  speedPower = true;
  Show(effect2, true);
  Show(exhaust2, false);
  Show(exhaust3, true);
  co_await kv::WaitForSeconds(kBoostSeconds);
  Show(exhaust3, false);
  Show(effect2, false);
  speedPower = false;
  if (car) car->MaxSpeed = saveMaxSpeed;
}

// ---------------------------------------------------------------- contacts

void CarUserControl::OnGroundContact() {
  onGround = true;
  stuntFlag = false;
  flag1 = true;
  flag2 = false;
}

void CarUserControl::OnCollisionEnter(const kv::Collision& c) {
  if (!c.gameObject) return;
  if (c.gameObject->CompareTag("opponents") && !c.contacts.empty() && collisionSpark)
    world().Instantiate(collisionSpark, c.contacts.front().point, kv::Quat(1, 0, 0, 0));
  if (c.gameObject->CompareTag("Ground")) OnGroundContact();
}

void CarUserControl::OnCollisionStay(const kv::Collision& c) {
  if (!c.gameObject) return;
  if (c.gameObject->CompareTag("Ground")) OnGroundContact();
  if (c.gameObject->CompareTag("Stunt")) stuntFlag = true;
}

void CarUserControl::OnCollisionExit(const kv::Collision& c) {
  if (!c.gameObject || !c.gameObject->CompareTag("Ground")) return;
  // Take-off: the stunt pose for the air time; no jumping in the air.
  st = world().RandomRange(1, 5);
  PlayerJump::jumpCondition = false;
  onGround = false;
}

KV_REGISTER_COMPONENT(CarUserControl)

}  // namespace kelvane
