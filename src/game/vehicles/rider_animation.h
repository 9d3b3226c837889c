// The riders' clips. AnimationPlaying animates the player's rider: the intro
// camera sequence of the start countdown, then the standing, riding, stunt,
// backwards, win and lose clips chosen from the flags the player's bike sets,
// and the lean with the steering. AnimationController does the same, more
// simply, for a computer rider. Both drive the kv::Animation of their object
// (or the first one below it) with the rider clip set.
//
// The lean is two additive clips on layer 10, "LEFT" and "RIGHT", whose
// normalised time is set by code every frame: 0 upright, 1 full lean.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "game/state/race_state.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class Animation;
class AnimationState;
class GameObject;
class Transform;
}  // namespace kv

namespace kelvane {

// Shared clip handling of the two rider components.
class RiderClips {
 public:
  // Finds the Animation and sets up the lean clips and the looping "STANDING".
  // Returns false if the object has no Animation.
  bool Bind(kv::GameObject& owner, kv::AnimationState*& left, kv::AnimationState*& right);
  kv::Animation* animation() const { return anim_; }
  // Cross-fades to a clip once: asking again while it fades in or plays does
  // not restart the fade (a fade restarted every frame would never end).
  void FadeTo(std::string_view name, float fadeLength = 0.3f);
  void Play(std::string_view name);
  // Sets the lean: below 0 to the left, above 0 to the right, 1 full lean.
  static void Lean(kv::AnimationState* left, kv::AnimationState* right, float lean);

 private:
  kv::Animation* anim_ = nullptr;
  std::string fading_;      // the clip last cross-faded to
  float fadingWeight_ = 0;  // its weight then
};

class AnimationPlaying : public kv::Component, public AnimationPlayingState {
  KV_COMPONENT(AnimationPlaying)
 public:
  kv::AnimationState* leanLeft = nullptr;   // the "LEFT" clip, found at start-up
  kv::AnimationState* leanRight = nullptr;  // the "RIGHT" clip, found at start-up
  float inputSteer = 0;                     // steering from the bike, -1 (left) .. 1 (right)
  float forwardSteer = 0;                   // the bike's current speed, world units per second (below 0 backwards)
  kv::Vec3 tempPos{0};                      // filtered tilt, kept for the scene; not used
  bool gameStarted = false;                 // the riding clip has been started once
  kv::Transform* camera1 = nullptr;         // first intro camera
  kv::Transform* camera2 = nullptr;         // second intro camera
  kv::Transform* camera3 = nullptr;         // third intro camera (orbits the rider)
  int32_t camera1Time = 10;                 // world units per second of the first intro camera
  int32_t camera2Time = 8;                  // world units per second of the second intro camera
  int32_t keyCam1 = 1;                      // movement pattern of the first intro camera, 1..4
  int32_t keyCam2 = 1;                      // movement pattern of the second intro camera, 1..5
  bool camMain = false;                     // the third intro camera is orbiting
  kv::Transform* mainCamera = nullptr;      // the race's main camera
  bool start = false;                       // the intro sequence has ended
  bool jumpFlag = false;                    // the riding clip is playing (cleared when another clip takes over)
  bool jumpFlagSpeed = false;               // bike flag: fast enough to jump
  bool ride = false;                        // bike flag: moving
  bool wheelie = false;                     // bike flag: pulling away on the back wheel
  bool riding2 = false;                     // bike flag: riding at speed
  bool frontBreak = false;                  // bike flag: braking while moving
  bool onGround = true;                     // bike flag: touching "Ground"
  int32_t st = 1;                           // stunt pose number, 1..5
  bool stuntFlag = false;                   // bike flag: touched a "Stunt" surface since the last ground contact
  // Kept for the scenes; no behaviour.
  bool gameEnd = false;         // unused
  bool playerDone = false;      // unused
  int32_t random_no = 0;        // unused
  bool playStand = false;       // unused
  bool stopLRAnim = false;      // unused
  bool b4Riding = false;        // unused
  bool enemy_hitWalls = false;  // unused
  int32_t key = 0;              // unused
  bool moveBack = false;        // unused
  bool backBreak = false;       // unused
  bool riding1 = false;         // cleared at the finish; otherwise unused


  static constexpr float kOrbitSpeed = 100.0f;     // degrees per second of the third intro camera
  static constexpr float kRaceFarClip = 50000.0f;  // world units, the main camera's far clip after the intro

  static void Reflect(kv::Fields<AnimationPlaying>& f);
  void Start() override;
  void Update() override;

 private:
  kv::Routine IntroCameras();
  void GlideIntroCameras(float dt);
  RiderClips clips_;
};

class AnimationController : public kv::Component {
  KV_COMPONENT(AnimationController)
 public:
  kv::AnimationState* leanLeft = nullptr;   // the "LEFT" clip, found at start-up
  kv::AnimationState* leanRight = nullptr;  // the "RIGHT" clip, found at start-up
  float inputSteer = 0;                     // steering from the computer rider, -1..1
  kv::Vec3 tempPos{0};                      // filtered lean (x used), in lean units
  bool gameStarted = false;                 // the riding clip has been started once
  bool stand = false;                       // set at the finish: stand on the bike
  bool riding2 = false;                     // riding at speed (set by the rider's controller)
  bool enemyJumpFlag = false;               // a jump was asked for (the jump volume)
  kv::TemplateRef jumpEffect;               // spawned on the rider at each jump
  float inputHorizontal = 0;                // last lean input: steering x 10

  static constexpr float kJumpSpeed = 1.5f;    // play speed of "JUMP_1"
  static constexpr float kDeadZone = 0.1f;     // lean inputs inside +-this count as upright
  static constexpr float kSettleRate = 20.0f;  // per second, towards upright
  static constexpr float kLeanRate = 6.0f;     // per second, towards a lean

  static void Reflect(kv::Fields<AnimationController>& f);
  void Start() override;
  void Update() override;

 private:
  kv::Routine Jump();
  RiderClips clips_;
  kv::RoutineId jump_;  // the jump under way, if any
};

}  // namespace kelvane
