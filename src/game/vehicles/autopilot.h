// Drives the player's bike like a player would, through the same steering
// and brake axes as the keyboard: it steers at the route tracker's target
// and brakes for sharp turns at speed. For demos, soak runs and level checks.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class CarController;
class WaypointProgressTracker;

class Autopilot : public kv::Component {
  KV_COMPONENT(Autopilot)
 public:
  float steerSensitivity = 0.05f;  // steering per degree off the target
  float brakeAngle = 35.0f;        // degrees off the target beyond which it brakes at speed
  float brakeSpeedFactor = 0.75f;  // share of the top speed above which it brakes for turns

  static void Reflect(kv::Fields<Autopilot>& f);
  void FixedUpdate() override;
  void OnDisable() override;

  float steer = 0;  // the last steering it asked for, -1..1
  float brake = 0;  // the last brake it asked for, -1..0
};

}  // namespace kelvane
