#include "game/vehicles/autopilot.h"

#include <algorithm>
#include <cmath>

#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/car_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace kelvane {

void Autopilot::Reflect(kv::Fields<Autopilot>& f) {
  f.Add("steerSensitivity", &Autopilot::steerSensitivity)
      .Add("brakeAngle", &Autopilot::brakeAngle)
      .Add("brakeSpeedFactor", &Autopilot::brakeSpeedFactor);
}

void Autopilot::FixedUpdate() {
  kv::Input* in = world().service<kv::Input>();
  auto* tracker = gameObject().GetComponent<WaypointProgressTracker>();
  auto* car = gameObject().GetComponent<CarController>();
  if (!in || !tracker || !tracker->target || !car) return;
  const kv::Vec3 local = transform().InverseTransformPoint(tracker->target->position());
  const float angle = glm::degrees(std::atan2(local.x, local.z));  // + to the right
  steer = std::clamp(angle * steerSensitivity, -1.0f, 1.0f);
  brake = std::abs(angle) > brakeAngle && car->CurrentSpeed > car->MaxSpeed * brakeSpeedFactor ? -1.0f : 0.0f;
  in->SetAxisOverride("Horizontal", steer);
  in->SetAxisOverride("Vertical", brake);
}

void Autopilot::OnDisable() {
  if (kv::Input* in = world().service<kv::Input>()) {
    in->ClearAxisOverride("Horizontal");
    in->ClearAxisOverride("Vertical");
  }
}

KV_REGISTER_COMPONENT(Autopilot)

}  // namespace kelvane
