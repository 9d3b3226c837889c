/*
 * Turns the route tracker's progress into requests in RiderControls::pending; the bike itself is
 * not driven from here. Start places the hurdles along the tracker's circuit once, so the tracker
 * must hold its circuit by then. FixedUpdate then works out steering, brake and jump presses on
 * each physics step, while Update handles only going on after a crash. Enabling and disabling the
 * component raises and lowers the autopilot flag.
 */
#include "game/vehicles/autopilot.h"

#include <algorithm>
#include <cmath>

#include "game/race/crash_alert.h"
#include "game/state/constant_init.h"
#include "game/state/rider_input.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/player_jump.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace kelvane {

void Autopilot::Reflect(kv::Fields<Autopilot>& f) {
  f.Add("steerSensitivity", &Autopilot::steerSensitivity)
      .Add("aimDistance", &Autopilot::aimDistance)
      .Add("aimTime", &Autopilot::aimTime)
      .Add("cornerGrip", &Autopilot::cornerGrip)
      .Add("brakeDecel", &Autopilot::brakeDecel)
      .Add("lookTime", &Autopilot::lookTime)
      .Add("jumpLead", &Autopilot::jumpLead)
      .Add("goOnAfterCrash", &Autopilot::goOnAfterCrash)
      .Add("alertWait", &Autopilot::alertWait);
}

namespace {

// The speed a bend of the route can be ridden at, at `at` along it: from the
// turn of the route's direction over 10 m around that point.
float BendSpeed(const WaypointCircuit& route, float at, float grip) {
  // Height is dropped from both directions, so a crest or dip is not taken for a bend. The radius
  // is arc over angle: a turn of 0.5 radians over the 10 m gives 20 m, and with a grip of 6 a
  // speed of sqrt(120), about 11.
  const kv::Vec3 a = route.GetRoutePoint(at - 5).direction;
  const kv::Vec3 b = route.GetRoutePoint(at + 5).direction;
  // Rounding can push the product of two unit vectors just past 1, where acos would give NaN.
  const float cosTurn = std::clamp(glm::dot(glm::normalize(kv::Vec3(a.x, 0, a.z)), glm::normalize(kv::Vec3(b.x, 0, b.z))),
                                   -1.0f, 1.0f);
  const float turn = std::acos(cosTurn);  // radians over 10 m
  // A straight would divide by almost nothing; the huge speed means no limit, and its square still
  // fits a float.
  if (turn < 1e-4f) return 1e9f;
  const float radius = 10.0f / turn;
  return std::sqrt(grip * radius);
}

// How far along the route a place lies: the nearest of its points a metre apart.
float DistanceAlong(const WaypointCircuit& route, const kv::Vec3& at) {
  float best = 0, bestGap = 1e30f;
  for (float d = 0; d < route.Length(); d += 1.0f) {
    const kv::Vec3 p = route.GetRoutePosition(d);
    const float gap = glm::dot(p - at, p - at);
    // On a tie the earlier point wins; a route of no length leaves 0.
    if (gap < bestGap) bestGap = gap, best = d;
  }
  return best;
}

}  // namespace

// Without a tracker or circuit the list stays empty and no jump is asked for.
void Autopilot::Start() {
  auto* tracker = gameObject().GetComponent<WaypointProgressTracker>();
  if (!tracker || !tracker->circuit) return;
  for (kv::GameObject* h : world().FindGameObjectsWithTag("JumpCollider"))
    hurdles_.push_back(DistanceAlong(*tracker->circuit, h->transform().position()));
}

void Autopilot::JumpHurdles(float progress, float speed) {
  const float length = Constant_Init::TotalTrackLength;
  // The player's control clears jumpCondition at take-off, so nothing is pressed in the air.
  if (length <= 0 || PlayerJump::jumpFlag || !PlayerJump::jumpCondition) return;
  // Progress keeps growing over the laps, while hurdles are stored within one lap: at 2300 on a
  // 1000 track this gives 300.
  const float along = std::fmod(std::max(progress, 0.0f), length);
  for (float h : hurdles_) {
    const float ahead = h - along;
    // At speed 20 the press comes within 2 + 20 * 0.25 = 7 of the hurdle.
    if (ahead > 0 && ahead < 2.0f + speed * jumpLead) RiderControls::pending.jump = true;
  }
}

void Autopilot::OnEnable() { RiderControls::autopilot = true; }

void Autopilot::Update() {
  if (!goOnAfterCrash || Constant_Init::gameState != GameState::kCrashed) {
    waited_ = 0;
    return;
  }
  if (alertWait > 0) {
    // The game stands still behind the alert; the wait is on the real clock.
    const ButtonHandler* alert = world().FindObjectOfType<ButtonHandler>();
    // Time before the alert is shown does not count towards the wait.
    if (alert && !alert->Shown()) return;
    waited_ += time().unscaledDeltaTime;
    // The small tolerance keeps rounding in the summed frame times from costing one more frame.
    // With no alert in the world there is nothing to wait for.
    if (alert && waited_ + 1e-9 < alertWait) return;
  }
  RiderControls::pending.resume = true;
  waited_ = 0;
}

void Autopilot::FixedUpdate() {
  auto* tracker = gameObject().GetComponent<WaypointProgressTracker>();
  auto* car = gameObject().GetComponent<CarController>();
  if (!tracker || !car) return;
  const float speed = std::max(0.0f, car->CurrentSpeed);
  kv::Vec3 aim;
  if (tracker->circuit) {
    aim = tracker->circuit->GetRoutePoint(tracker->progressDistance + aimDistance + aimTime * speed).position;
  } else if (tracker->target) {
    aim = tracker->target->position();
  } else {
    return;
  }
  // In the bike's own frame x is to the right and z ahead, so the angle is how far the aim lies
  // off the nose. At 0.05 per degree, 20 degrees already asks for full steering.
  const kv::Vec3 local = transform().InverseTransformPoint(aim);
  const float angle = glm::degrees(std::atan2(local.x, local.z));  // + to the right
  steer = std::clamp(angle * steerSensitivity, -1.0f, 1.0f);

  // Brake when some bend within the look-ahead could not be reached slowly
  // enough: allowed speed here = sqrt(bend speed² + 2 · decel · distance).
  brake = 0;
  if (tracker->circuit) {
    // At speed 20 this checks 60 ahead in steps of 5. A bend good for 11 (squared, about 120) that
    // lies 15 away allows 120 + 2 * 8 * 15 = 360, less than 400, so it brakes; at 20 away it
    // allows 440 and does not yet.
    const float reach = 10.0f + speed * lookTime;
    for (float d = 0; d <= reach; d += 5.0f) {
      const float bend = BendSpeed(*tracker->circuit, tracker->progressDistance + d, cornerGrip);
      if (speed * speed > bend * bend + 2.0f * brakeDecel * d) {
        brake = -1;
        break;
      }
    }
  }
  RiderInput& rider = RiderControls::pending;
  rider.steer = rider.lean = steer;
  // The sign flips because this class keeps its brake in -1..0 while the rider's controls count it
  // upwards from 0.
  rider.brake = -brake;
  JumpHurdles(tracker->progressDistance, speed);
}

// Clears the held controls too, or the last steering and brake would stay in the pending input
// after the autopilot has let go.
void Autopilot::OnDisable() {
  RiderControls::autopilot = false;
  RiderInput& rider = RiderControls::pending;
  rider.steer = rider.lean = rider.brake = 0;
}

KV_REGISTER_COMPONENT(Autopilot)

}  // namespace kelvane
