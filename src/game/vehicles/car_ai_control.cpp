/*
 * Drives one computer rider from the fixed step, with collision callbacks feeding it through
 * member fields. A contact with another rider stores a deadline, a slowdown and a sideways offset,
 * which FixedUpdate applies until game time passes the deadline. The order inside FixedUpdate
 * matters: effects come first, then the early returns for the start, for standing still and for
 * the finish, and only then the speed, throttle and steering that go to the bike in one Drive
 * call. Race state, track length and progress are read from Constant_Init, which the riders share.
 */
#include "game/vehicles/car_ai_control.h"

#include <algorithm>
#include <cmath>

#include "game/crashes/enemy_hit_walls.h"
#include "game/state/constant_init.h"
#include "game/state/knock_out_state.h"
#include "game/state/monitor_state.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/car_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"

namespace kelvane {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr int kFlickerCount = 17;      // exhaust blinks in the start flicker
constexpr double kFlickerHalf = 0.15;  // seconds shown, then seconds hidden
constexpr double kBoostSeconds = 1.0;  // seconds a booster pickup lasts
constexpr float kAvoidSeconds = 1.0f;  // seconds of avoiding after the last contact

// -1 below zero, else +1: a bike at rest steers as if rolling forward.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// Both overloads accept null, so a rider whose scene sets no such effect needs no check at the
// calls.
void Show(kv::Transform* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}
void Show(kv::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// Degrees between two directions; 0 if either has no length.
float AngleBetween(const kv::Vec3& a, const kv::Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return 0;
  // The clamp keeps rounding from taking acos outside its domain.
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRadToDeg;
}

}  // namespace

void CarAIControl::Reflect(kv::Fields<CarAIControl>& f) {
  f.Add("cautiousSpeedFactor", &CarAIControl::cautiousSpeedFactor)
      .Add("cautiousMaxAngle", &CarAIControl::cautiousMaxAngle)
      .Add("cautiousMaxDistance", &CarAIControl::cautiousMaxDistance)
      .Add("cautiousAngularVelocityFactor", &CarAIControl::cautiousAngularVelocityFactor)
      .Add("steerSensitivity", &CarAIControl::steerSensitivity)
      .Add("accelSensitivity", &CarAIControl::accelSensitivity)
      .Add("brakeSensitivity", &CarAIControl::brakeSensitivity)
      .Add("lateralWanderDistance", &CarAIControl::lateralWanderDistance)
      .Add("lateralWanderSpeed", &CarAIControl::lateralWanderSpeed)
      .Add("accelWanderAmount", &CarAIControl::accelWanderAmount)
      .Add("accelWanderSpeed", &CarAIControl::accelWanderSpeed)
      .Add("brakeCondition", &CarAIControl::brakeCondition).Range(0, 2)
      .Add("driving", &CarAIControl::driving)
      .Add("target", &CarAIControl::target)
      .Add("stopWhenTargetReached", &CarAIControl::stopWhenTargetReached)
      .Add("reachTargetThreshold", &CarAIControl::reachTargetThreshold)
      .Add("executeOnce", &CarAIControl::executeOnce)
      .Add("waterObject", &CarAIControl::waterObject)
      .Add("smokeObject", &CarAIControl::smokeObject)
      .Add("flag", &CarAIControl::flag)
      .Add("exhaust", &CarAIControl::exhaust)
      .Add("exhaust2", &CarAIControl::exhaust2)
      .Add("booster", &CarAIControl::booster)
      .Add("stopDriving", &CarAIControl::stopDriving);
}

void CarAIControl::Awake() {
  carController = GetComponent<CarController>();
  enemyHitScript = GetComponent<EnemyHitWalls>();
  // The seed is the second noise coordinate for both wanders, so riders with different seeds drift
  // differently at the same moment.
  randomPerlin = world().RandomValue() * 100;
  carIndex = UtilsClass::GetCarIndex(gameObject().name());
}

// Also starts driving, so a rider given its target by FixedUpdate needs no separate switch. After
// the finish the target stays set, which keeps that path from starting the rider again.
void CarAIControl::SetTarget(kv::Transform* newTarget) {
  target = newTarget;
  driving = true;
}

void CarAIControl::Start() {
  // A new field of riders: nobody has reached a knock-out checkpoint yet.
  Constant_Init::checkCount = 0;
  Constant_Init::checkPointCount = 0;
  KnockOutState::Reset();
}

bool CarAIControl::KnockedDown() const {
  // The crash handler's word is final when there is one; the bike's own flag is not consulted
  // then.
  if (enemyHitScript) return enemyHitScript->enemy_gotHit;
  // A rider without a crash handler: the bike's own knocked-down flag.
  return carController && carController->got_hit;
}

float CarAIControl::RaceProgress() const {
  const auto& progress = Constant_Init::cPlayerDistanceCrossed;
  // The player's object has index -1, so the check must come before the cast to an unsigned index.
  // An index outside the table counts as no distance covered.
  if (carIndex < 0 || carIndex >= static_cast<int>(progress.size())) return 0;
  return progress[static_cast<size_t>(carIndex)];
}

// Turns caution, 0 to 1, into a speed between the top speed and its cautious fraction. It reads
// the target unchecked, so the caller must have ruled out null first.
float CarAIControl::DesiredSpeed(float topSpeed, const kv::Vec3& fwd, float spin) const {
  const float spinDegrees = spin * cautiousAngularVelocityFactor;
  float caution = 0;
  switch (brakeCondition) {
    case BrakeCondition::TargetDistance: {
      const float distance = glm::length(target->position() - transform().position());
      // The range is given backwards so that caution grows as the target gets closer: with a
      // maximum of 100, a target 25 away gives 0.75. At a top speed of 40 and a factor of 0.05
      // that means 40 - 0.75 * 38 = 11.5.
      const float distanceCaution = kv::math::InverseLerp(cautiousMaxDistance, 0, distance);
      const float spinCaution = kv::math::InverseLerp(0, cautiousMaxAngle, spinDegrees);
      // The stronger reason wins; the two do not add up.
      caution = std::max(distanceCaution, spinCaution);
      break;
    }
    case BrakeCondition::TargetDirectionDifference: {
      const float cornerAngle = AngleBetween(target->forward(), fwd);
      // Spin is already in degrees here, so the larger angle is taken before scaling: 30 from spin
      // against 20 from the corner gives 30 / 50 = 0.6.
      caution = kv::math::InverseLerp(0, cautiousMaxAngle, std::max(spinDegrees, cornerAngle));
      break;
    }
    case BrakeCondition::NeverBrake:
      return topSpeed;
  }
  return kv::math::Lerp(topSpeed, topSpeed * cautiousSpeedFactor, caution);
}

void CarAIControl::FixedUpdate() {
  // Unless the scene names one, steer at the target this rider's route tracker runs ahead.
  if (!target)
    if (auto* tracker = GetComponent<WaypointProgressTracker>(); tracker && tracker->target) SetTarget(tracker->target);
  const int32_t state = Constant_Init::gameState;
  // 1. The start flicker, once, during the countdown.
  if (state == GameState::kNotStarted && startEffect) {
    // Cleared before the routine starts, so the next fixed step of the countdown does not start a
    // second flicker.
    startEffect = false;
    StartCoroutine(StartFlicker());
  }
  // 2. The dust: off unless racing; on the first racing step.
  if (state != GameState::kRacing) {
    Show(smokeObject, false);
  } else if (flag) {
    // This switches the dust on only once. If a later state hides it, the next landing on "Ground"
    // shows it again.
    flag = false;
    Show(smokeObject, true);
  }
  // 3. Nobody moves before the start.
  if (state == GameState::kNotStarted || !carController) return;

  // 4. No target or not driving: brake to a stop.
  if (!target || !driving) {
    // The throttle opposes the rolling direction and fades out near rest: speed 20 gives -1, speed
    // 0.4 gives -0.4, and rolling backwards gives a forward push.
    carController->Drive(0, std::clamp(-carController->CurrentSpeed, -1.0f, 1.0f));
    return;
  }

  // 5. The finish. A track whose length is not known yet (0) finishes nobody.
  const float raceDistance = Constant_Init::TotalTrackLength * static_cast<float>(Constant_Init::noOfLaps);
  // Three laps of 1000 finish at 3000. Clearing driving makes step 4 brake the bike from the next
  // fixed step on; this step sends no Drive call. A stop request takes the same path whatever the
  // distance.
  if ((executeOnce && Constant_Init::TotalTrackLength > 0 && RaceProgress() >= raceDistance) || stopDriving) {
    executeOnce = false;
    stand = true;
    Show(exhaust, false);
    driving = false;
    return;
  }

  const float topSpeed = carController->MaxSpeed;
  const float speed = carController->CurrentSpeed;
  kv::Rigidbody* rb = carController->rigidbody();
  // Without a body the velocity is zero, so the heading below falls back to the facing. The same
  // happens up to a tenth of the top speed, where the direction of such a small motion says
  // little.
  const kv::Vec3 velocity = rb ? rb->velocity() : kv::Vec3(0);
  const float spin = rb ? glm::length(rb->angularVelocity()) : 0.0f;

  // 6. Judge by the velocity when moving, else by the facing.
  heading = glm::length(velocity) > 0.1f * topSpeed ? glm::normalize(velocity) : transform().forward();

  // 7. Desired speed.
  float v = DesiredSpeed(topSpeed, heading, spin);

  // 8. Steering point: aside from another rider, or wandering.
  const float now = static_cast<float>(time().time);
  float offset;
  if (now < avoidOtherCarTime) {
    offset = avoidPathOffset;
    // Scales the desired speed, not the throttle, so a rider already slower than the reduced speed
    // still accelerates.
    v *= avoidOtherCarSlowdown;
  } else {
    const float n = kv::math::PerlinNoise(now * lateralWanderSpeed, randomPerlin);
    // Maps noise from 0..1 to both sides of the route: 0.75 with a distance of 3 gives 1.5 to the
    // target's right, 0.25 the same to its left.
    offset = (2 * n - 1) * lateralWanderDistance;
  }
  desiredSpeed = v;
  const kv::Vec3 p = target->position() + target->right() * offset;

  // 9. Throttle or brake.
  const float sensitivity = v < speed ? brakeSensitivity : accelSensitivity;
  // With the default settings a deficit of 10 gives 0.4 throttle and 25 gives full, while an
  // excess of 1 already brakes fully.
  float a = std::clamp((v - speed) * sensitivity, -1.0f, 1.0f);
  const float m = kv::math::PerlinNoise(now * accelWanderSpeed, randomPerlin);
  // With a share of 0.1 the factor runs from 0.9 to 1, so the wander only weakens the command,
  // braking included.
  a *= (1 - accelWanderAmount) + m * accelWanderAmount;

  // 10. Exhaust at speed, and the riding pose with it.
  const bool lit = speed > 0.5f * topSpeed && state == GameState::kRacing && !KnockedDown();
  Show(exhaust, lit);
  riding2 = lit;

  // 11. Steering.
  const kv::Vec3 q = transform().InverseTransformPoint(p);
  const float angle = std::atan2(q.x, q.z) * kRadToDeg;
  // When rolling backwards the steering is mirrored, since the wheels then swing the nose the
  // other way.
  const float steer = std::clamp(angle * steerSensitivity, -1.0f, 1.0f) * Sign(speed);
  inputSteer = steer;

  // 12.
  carController->Drive(steer, a);

  // 13.
  if (stopWhenTargetReached && glm::length(q) < reachTargetThreshold) driving = false;
}

// Seventeen blinks of 0.3 s take 5.1 s. Until the race starts FixedUpdate returns before its own
// exhaust step, so the flicker has the flame to itself.
kv::Routine CarAIControl::StartFlicker() {
  for (int i = 0; i < kFlickerCount; ++i) {
    Show(exhaust, true);
    co_await kv::WaitForSeconds(kFlickerHalf);
    Show(exhaust, false);
    co_await kv::WaitForSeconds(kFlickerHalf);
  }
}

// Sets only the flag and the flame; the bike's speed is not changed here.
kv::Routine CarAIControl::Boost() {
  booster = true;
  Show(exhaust2, true);
  co_await kv::WaitForSeconds(kBoostSeconds);
  Show(exhaust2, false);
  booster = false;
}

void CarAIControl::AvoidOther(const kv::Collision& c) {
  // The collider that was hit may sit on a child part, so the body's object is preferred when
  // looking for the rider component.
  kv::GameObject* other = c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject;
  if (!other || other == &gameObject()) return;
  CarAIControl* otherRider = other->GetComponent<CarAIControl>();
  if (!otherRider) return;
  const kv::Vec3 otherPos = other->transform().position();
  // Each further contact pushes the deadline on, so avoiding lasts while the riders keep touching.
  avoidOtherCarTime = static_cast<float>(time().time) + kAvoidSeconds;
  const float ahead = AngleBetween(transform().forward(), otherPos - transform().position());
  // Only the rider with the other one in front halves its speed. The one ahead keeps its own, so
  // the two separate instead of slowing down together.
  avoidOtherCarSlowdown = ahead < 90 ? 0.5f : 1.0f;
  const kv::Vec3 local = transform().InverseTransformPoint(otherPos);
  // Steers away from the other's side: a rider to the right gives -3, a point left of the target.
  // One dead ahead counts as being to the right.
  avoidPathOffset = -lateralWanderDistance * Sign(std::atan2(local.x, local.z));
}

void CarAIControl::OnCollisionEnter(const kv::Collision& c) {
  // A rider lying on the ground after a crash must not raise dust or count as riding on it.
  if (c.gameObject && c.gameObject->CompareTag("Ground") && !KnockedDown()) {
    onGround = true;
    Show(smokeObject, true);
  }
  AvoidOther(c);
}

void CarAIControl::OnCollisionStay(const kv::Collision& c) { AvoidOther(c); }

void CarAIControl::OnCollisionExit(const kv::Collision& c) {
  if (c.gameObject && c.gameObject->CompareTag("Ground")) onGround = false;
}

void CarAIControl::OnTriggerEnter(kv::Collider& other) {
  kv::GameObject& pickup = other.gameObject();
  if (pickup.CompareTag("Speed")) {
    // Other riders pass through the pickup and leave it in place.
    if (gameObject().CompareTag("Player")) {
      world().Destroy(&pickup);
      StartCoroutine(Boost());
    }
  } else if (pickup.CompareTag("End") && InLastHalfLap(RaceProgress())) {
    // Written only while nobody has been recorded, so an earlier result stands. The player's
    // control reads this value in its race step and turns it into a lost race.
    if (MonitorState::isOneOnOneRace && MonitorState::oneOnOn_Flag == OneOnOne::kNobody)
      MonitorState::oneOnOn_Flag = OneOnOne::kOpponentFirst;
  }
}

KV_REGISTER_COMPONENT(CarAIControl)

}  // namespace kelvane
