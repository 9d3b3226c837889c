#include "support/key_driver.h"

#include <algorithm>
#include <cmath>

#include "game/race/crash_alert.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/components.h"

namespace kvtest {
namespace {

constexpr double kGlanceMin = 0.045, kGlanceMax = 0.085;  // seconds between looks: 12 to 22 a second
constexpr float kAimAhead = 5.0f;     // metres of road ahead it looks at, at rest ...
constexpr float kAimTime = 0.45f;     // ... plus the road ridden in this time
constexpr float kDeadAngle = 1.0f;    // degrees off the aim point it lets be
constexpr float kHoldAngle = 6.0f;    // degrees off from which it holds the key down
constexpr float kLead = 0.18f;        // seconds it foresees the turn of the bike
constexpr float kBendGrip = 9.0f;     // metres per second²: the sideways pull it dares in a bend
constexpr float kBrakeDecel = 7.0f;   // metres per second² it expects from the brake
constexpr float kLookTime = 2.0f;     // seconds of road it scans for bends

using kv::Key;

// The speed a bend at `at` along the route can be taken at, from the turn of the route over 10 m.
float BendSpeed(const kelvane::WaypointCircuit& route, float at) {
  const kv::Vec3 a = route.GetRoutePoint(at - 5).direction;
  const kv::Vec3 b = route.GetRoutePoint(at + 5).direction;
  const float c = std::clamp(glm::dot(glm::normalize(kv::Vec3(a.x, 0, a.z)), glm::normalize(kv::Vec3(b.x, 0, b.z))),
                             -1.0f, 1.0f);
  const float turn = std::acos(c);
  return turn < 1e-4f ? 1e9f : std::sqrt(kBendGrip * 10.0f / turn);
}

}  // namespace

KeyDriver::KeyDriver(kv::World& world, uint32_t seed) : world_(world), random_(seed) {
  reaction_ = std::uniform_real_distribution<double>(0.12, 0.2)(random_);
}

void KeyDriver::Hold(uint16_t key, bool down) {
  bool* held = key == static_cast<uint16_t>(Key::kD)   ? &right_
               : key == static_cast<uint16_t>(Key::kA) ? &left_
               : key == static_cast<uint16_t>(Key::kS) ? &brake_
                                                        : &enter_;
  if (*held == down) return;
  *held = down;
  input_->InjectKey(static_cast<Key>(key), down);
  if (down && key != static_cast<uint16_t>(Key::kReturn)) ++presses_;
}

bool KeyDriver::BrakeWanted(float speed) const {
  kv::GameObject* bike = world_.Find("PlayerCar");
  auto* tracker = bike ? bike->GetComponent<kelvane::WaypointProgressTracker>() : nullptr;
  if (!tracker || !tracker->circuit) return false;
  const float reach = 10.0f + speed * kLookTime;
  for (float d = 0; d <= reach; d += 5.0f) {
    const float bend = BendSpeed(*tracker->circuit, tracker->progressDistance + d);
    if (speed * speed > bend * bend + 2.0f * kBrakeDecel * d) return true;
  }
  return false;
}

void KeyDriver::Frame() {
  input_ = world_.service<kv::Input>();
  if (!input_) return;
  const double now = world_.time().time;
  const bool racing = kelvane::Constant_Init::gameState == kelvane::GameState::kRacing;
  if (racing && lastTime_ >= 0) driven_ += now - lastTime_;
  lastTime_ = now;
  // The crash alert stands game time nearly still: it is read by the frame, not by the glance.
  if (auto* alert = world_.FindObjectOfType<kelvane::ButtonHandler>(); alert && alert->Shown()) {
    Hold(static_cast<uint16_t>(Key::kD), false);
    Hold(static_cast<uint16_t>(Key::kA), false);
    Hold(static_cast<uint16_t>(Key::kS), false);
    Hold(static_cast<uint16_t>(Key::kReturn), !enter_);
    return;
  }
  Hold(static_cast<uint16_t>(Key::kReturn), false);
  Look();
  if (now < nextGlance_) return;
  nextGlance_ = now + std::uniform_real_distribution<double>(kGlanceMin, kGlanceMax)(random_);
  Glance();
}

// What it sees this frame: how far off the aim point the bike points, and
// what the nose is doing (the turn it sees coming, a moment ahead).
void KeyDriver::Look() {
  kv::GameObject* bike = world_.Find("PlayerCar");
  auto* tracker = bike ? bike->GetComponent<kelvane::WaypointProgressTracker>() : nullptr;
  auto* car = bike ? bike->GetComponent<kelvane::CarController>() : nullptr;
  if (!tracker || !tracker->circuit || !car) return;
  const float speed = std::max(0.0f, car->CurrentSpeed);
  const kv::Transform& t = bike->transform();
  const kv::Vec3 aim = tracker->circuit->GetRoutePoint(tracker->progressDistance + kAimAhead + kAimTime * speed).position;
  const kv::Vec3 local = t.InverseTransformPoint(aim);
  float angle = glm::degrees(std::atan2(local.x, local.z));  // + to the right
  if (const kv::Rigidbody* body = car->rigidbody())
    angle -= glm::degrees(glm::dot(body->angularVelocity(), t.up())) * kLead;  // + turning right
  const double now = world_.time().time;
  seen_.emplace_back(now, angle);
  while (seen_.size() > 1 && seen_[1].first <= now - reaction_) seen_.pop_front();
}

void KeyDriver::Glance() {
  const bool racing = kelvane::Constant_Init::gameState == kelvane::GameState::kRacing;
  kv::GameObject* bike = world_.Find("PlayerCar");
  auto* car = bike ? bike->GetComponent<kelvane::CarController>() : nullptr;
  if (!racing || !car || seen_.empty()) {
    Hold(static_cast<uint16_t>(Key::kD), false);
    Hold(static_cast<uint16_t>(Key::kA), false);
    Hold(static_cast<uint16_t>(Key::kS), false);
    feather_ = 0;
    return;
  }
  ++glances_;
  // Acts on what it saw a reaction time ago.
  const float angle = seen_.front().second;
  const float need = std::clamp((std::abs(angle) - kDeadAngle) / (kHoldAngle - kDeadAngle), 0.0f, 1.0f);
  // Feathering: the key is down for the share of glances the bend needs.
  feather_ += need;
  const bool press = feather_ >= 0.5f;
  if (press) feather_ -= 1.0f;
  feather_ = std::max(feather_, -0.5f);
  Hold(static_cast<uint16_t>(Key::kD), press && angle > 0);
  Hold(static_cast<uint16_t>(Key::kA), press && angle < 0);
  Hold(static_cast<uint16_t>(Key::kS), BrakeWanted(std::max(0.0f, car->CurrentSpeed)));
}

}  // namespace kvtest
