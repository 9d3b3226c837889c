// A computer driver for the player's bike, for demos, soak runs and level
// checks: it rides through the same "Horizontal" and "Vertical" axes as the
// keyboard. It steers for a point on the route ahead (further at speed) and
// brakes when a bend coming up cannot be taken at the speed it is riding, and
// asks for a jump (as the jump button does) just before each hurdle.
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

  static void Reflect(kv::Fields<Autopilot>& f);
  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

  float steer = 0;  // the last steering it asked for, -1..1
  float brake = 0;  // the last brake it asked for, -1..0

 private:
  void JumpHurdles(float progress, float speed);
  std::vector<float> hurdles_;  // metres along the route of each "JumpCollider", found at start
};

}  // namespace kelvane
