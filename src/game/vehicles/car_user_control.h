// The player's bike control. Once per physics step it turns the player's
// input into the kit's drive call: the throttle is always full while racing
// unless the brake is held, and the brake only bites above two thirds of the
// top speed. It also runs the 8-second booster, counts laps against the route
// length, decides win or loss at the last lap end, switches the bike's
// effects (exhausts, speed streaks, smoke, water) and keeps the flags the
// rider animation reads.
//
// It reads the rider's controls of the step (game/state/rider_input.h):
// the steering (tilt on phones, the "Horizontal" axis elsewhere, or the
// autopilot), the rider's lean and the brake. The lock falls with speed
// (steering_feel.h) and a yaw assist keeps the bike from swapping ends.
#pragma once

#include <cstdint>

#include "game/state/car_user_control_state.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class Animation;
class GameObject;
class Transform;
}  // namespace kv

namespace kelvane {

class CarController;
class PlayerRecovery;

class CarUserControl : public kv::Component, public CarUserControlState {
  KV_COMPONENT(CarUserControl)
 public:
  kv::Vec3 tempPos{0};                       // the filtered tilt the controls steer with on phones (x only), -1.75..1.75
  CarController* car = nullptr;              // the kit's vehicle (own object's)
  bool executeOnce = true;                   // the race end has not been applied yet
  PlayerRecovery* hitWallsScript = nullptr;  // crash state (own object's crash handler, if any)
  kv::GameObject* smoke = nullptr;           // dust behind the rear wheel: shown while accelerating
  kv::GameObject* water = nullptr;           // splash: hidden once the race is not running
  bool flag1 = true;                         // ground-contact marker
  bool flag2 = false;                        // ground-contact marker
  kv::TemplateRef collisionSpark;            // spawned where the bike hits an opponent
  kv::Transform* effect = nullptr;           // speed effect, only switched off
  kv::Transform* effect1 = nullptr;          // speed effect at cruising speed
  kv::Transform* effect2 = nullptr;          // speed streaks while boosted
  kv::Transform* exhaust1 = nullptr;         // exhaust flame at cruising speed and in the start flicker
  kv::Transform* exhaust2 = nullptr;         // exhaust flame, only switched off
  kv::Transform* exhaust3 = nullptr;         // booster flame
  kv::Transform* riderModel = nullptr;       // vibrates (pitch 0 or 1 degree) at cruising speed (optional)
  bool startFlag = false;                    // the bike has once gone faster than 3
  bool fovStart = false;                     // pulling away on the back wheel; the camera widens and clears it
  bool fov = false;                          // cruising-speed effects are on (the camera reads it)
  bool shakeCamera = false;                  // cruising speed reached: the camera shakes
  bool shakeCam = false;                     // the crash handler's camera shake
  bool halfWay = false;                      // half the race distance covered
  bool wheelieFlag = false;                  // allows the riding flag between speed 2 and 10
  float saveMaxSpeed = 0;                    // world units per second: the scene top speed, to undo the booster
  bool speedPower = false;                   // the booster is running
  bool startEffect = true;                   // the start flicker has not been started yet
  bool booster = false;                      // a speed pickup was taken; consumed here
  bool gameEnd = false;                      // the end trigger was touched: counts as a lap end
  float steerPull = 18.0f;                   // metres per second²: the sideways pull full steering asks for up to 2/3 of the top speed
  float assistPull = 23.0f;                  // metres per second²: beyond this pull (up to 2/3 of the top speed) the yaw assist brakes the turn
  float assistRate = 100.0f;                   // 1/s: share of the runaway yaw rate the assist takes off per second

  // ---- what the rider animation and the jump read (copied over by their owners) ----
  bool ride = false;           // moving
  bool wheelie = false;        // pulling away on the back wheel
  bool jumpFlagSpeed = false;  // fast enough for the riding pose
  bool riding2 = false;        // cruising speed
  bool frontBreak = false;     // braking while rolling forward
  bool onGround = true;        // the bike touches "Ground"
  bool stuntFlag = false;      // the bike touched a "Stunt" surface
  int32_t st = 1;              // stunt pose for the air time, 1..5
  float inputSteer = 0;        // rider lean, -1..1 (0 during a wheelie)
  float forwardSteer = 0;      // world units per second: the bike's current speed

  static void Reflect(kv::Fields<CarUserControl>& f);
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const kv::Collision& c) override;
  void OnCollisionStay(const kv::Collision& c) override;
  void OnCollisionExit(const kv::Collision& c) override;

  kv::Routine starting();  // the start flicker of exhaust1
  kv::Routine boostOn();   // 8 s of booster

 private:
  // The steps up to the drive call; false when the step ends before it.
  bool RaceStep();
  void DriveStep();
  void CruisingEffects(float speed);
  void Assist();
  float PullAt(float speed, float atCornering) const;
  void OnGroundContact();
  bool Crashed() const;
  kv::Animation* RiderAnimation();

  kv::Animation* animation_ = nullptr;
  bool animationLooked_ = false;
  uint32_t vibration_ = 0x2545F491u;  // xorshift state of the rider's jitter (pitch 0 or 1 degree)
};

}  // namespace kelvane
