// A computer driver for the player's bike, for demos, soak runs and level
// checks: it rides through the rider's controls (game/state/rider_input.h),
// as the keys and buttons do, and while it is on they do not steer. It
// steers for a point on the route ahead (further at speed) and brakes when a
// bend coming up cannot be taken at the speed it is riding, presses jump just
// before each hurdle and, when it is to go on after a crash, continue: at
// once, or after waiting at the crash alert as a player reading the tip would.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class Autopilot : public kv::Component {
  KV_COMPONENT(Autopilot)
 public:
  float steerSensitivity = 0.05f;  // steering per degree off the aim point
  float aimDistance = 6.0f;        // metres: the aim point ahead at rest ...
  float aimTime = 0.35f;           // seconds: ... plus the distance ridden in this time
  float cornerGrip = 6.0f;        // metres per second²: sideways acceleration it dares in a bend
  float brakeDecel = 8.0f;         // metres per second²: slowing it counts on when braking for a bend
  float lookTime = 2.5f;           // seconds of riding it looks ahead for bends
  float jumpLead = 0.25f;          // seconds before a hurdle it asks for the jump
  bool goOnAfterCrash = false;     // press continue after a crash (left off, the crash alert waits for someone else)
  float alertWait = 0;             // seconds of real time at the shown crash alert before continuing; 0: at once

  static void Reflect(kv::Fields<Autopilot>& f);
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;

  float steer = 0;  // the last steering it asked for, -1..1
  float brake = 0;  // the last brake it asked for, -1..0

 private:
  void JumpHurdles(float progress, float speed);
  std::vector<float> hurdles_;  // metres along the route of each "JumpCollider", found at start
  double waited_ = 0;           // seconds of real time at the crash alert so far
};

}  // namespace kelvane
