#include "game/vehicles/kit/car_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"

namespace kelvane {
namespace {

constexpr float kHoldShare = 0.15f;   // share of the drive left at the top speed, against the drag
constexpr float kProbeStart = 0.3f;   // world units below the bike's origin the ground probe starts (clear of its body)
constexpr float kProbeReach = 50.0f;  // world units the ground probe looks down

float MoveTowards(float current, float target, float maxDelta) {
  return kv::math::MoveTowards(current, target, maxDelta);
}

}  // namespace

void CarController::Reflect(kv::Fields<CarController>& f) {
  ReflectSettings(f);
  f.Add("farAheadTopSpeed", &CarController::farAheadTopSpeed);
  f.Add("farBehindTopSpeed", &CarController::farBehindTopSpeed);
  f.Add("leanTarget", &CarController::leanTarget);
  f.Add("frontWheelModel", &CarController::frontWheelModel);
  f.Add("rearWheelModel", &CarController::rearWheelModel);
}

void CarController::Start() {
  sceneTopSpeed = topSpeed;
  MaxSpeed = topSpeed;
  FindParts();
  physics_ = world().service<kv::PhysicsSystem>();
  if (leanTarget) leanRest_ = leanTarget->localRotation();
  if (farAheadTopSpeed <= 0 || farBehindTopSpeed <= 0) {
    kv::Log("CarController on " + gameObject().path() +
            ": farAheadTopSpeed and farBehindTopSpeed are not set; a scene with riders needs both");
  }
  started_ = true;
}

void CarController::FindParts() {
  rb_ = GetComponent<kv::Rigidbody>();
  if (!rb_) {
    kv::Log("CarController on " + gameObject().path() + " has no Rigidbody on its object: it cannot drive");
    return;
  }
  rb_->mass = mass;
  rb_->drag = drag;
  rb_->overrideCenterOfMass = true;
  rb_->centerOfMass = centerOfMass;
  rb_->stabiliserStiffness = stabiliserStiffness;
  rb_->stabiliserDamping = stabiliserDamping;
  rb_->SetLeanAngle(0);  // upright: the lean is the model's
  all_ = gameObject().GetComponentsInChildren<kv::WheelCollider>();
  for (kv::WheelCollider* w : all_) {
    if (w->steers) {
      front_.push_back(w);
      w->forwardFriction = frontGrip;
    }
    if (w->drives) {
      rear_.push_back(w);
      w->forwardFriction = rearGrip;
    }
  }
  if (front_.empty() || rear_.empty()) {
    kv::Log("CarController on " + gameObject().path() + " needs a steering and a driven WheelCollider below it");
  }
}

bool CarController::IsGrounded() const {
  return std::any_of(all_.begin(), all_.end(), [](const kv::WheelCollider* w) { return w->isGrounded(); });
}

void CarController::Drive(float steering, float accelBrake) {
  if (!started_ || !rb_) return;
  steering = std::clamp(steering, -1.0f, 1.0f);
  accelBrake = std::clamp(accelBrake, -1.0f, 1.0f);
  const float dt = static_cast<float>(time().fixedDeltaTime);

  CurrentSpeed = glm::dot(rb_->velocity(), transform().forward());
  ApplyTopSpeedRule();
  CapSpeed();
  SpeedFactor = MaxSpeed > 0 ? CurrentSpeed / MaxSpeed : 0.0f;
  AccelInput = std::max(accelBrake, 0.0f);
  BrakeInput = std::max(-accelBrake, 0.0f);

  Steer(steering, dt);
  Power(accelBrake);
  Fly(dt);
  CountRevs();
}

void CarController::ApplyTopSpeedRule() {
  if (got_hit) {
    MaxSpeed = 0;
  } else if (isNear) {
    MaxSpeed = sceneTopSpeed;
  } else if (isFarAhead) {
    MaxSpeed = farAheadTopSpeed;
  } else if (isFarBehind) {
    MaxSpeed = farBehindTopSpeed;
  }
}

// The forward speed never goes past the top speed (nor past the reverse
// speed backwards): what is over is taken off the velocity.
void CarController::CapSpeed() {
  const float forwardCap = std::max(MaxSpeed, 0.0f);
  const float reverseCap = std::min(reverseSpeed, forwardCap);
  float excess = 0;
  if (CurrentSpeed > forwardCap) excess = CurrentSpeed - forwardCap;
  if (CurrentSpeed < -reverseCap) excess = CurrentSpeed + reverseCap;
  if (excess == 0) return;
  rb_->SetVelocity(rb_->velocity() - transform().forward() * excess);
  CurrentSpeed -= excess;
}

float CarController::LockAt(float speed) const {
  const float speedShare = topSpeed > 0 ? std::clamp(std::abs(speed) / topSpeed, 0.0f, 1.0f) : 0.0f;
  return kv::math::Lerp(maxSteerAngle, topSpeedSteerAngle, speedShare);
}

float CarController::WheelBase() const {
  if (front_.empty() || rear_.empty()) return 0.0f;
  return glm::distance(front_.front()->transform().localPosition(), rear_.front()->transform().localPosition());
}

// Less lock as the speed rises; the wheel turns at a limited rate.
void CarController::Steer(float steering, float dt) {
  steerInput_ = steering;
  steer_ = MoveTowards(steer_, steering * LockAt(CurrentSpeed), steerSpeed * dt);
  for (kv::WheelCollider* w : front_) w->steerAngle = steer_;
}

void CarController::Power(float accelBrake) {
  float motor = 0;
  float brake = 0;
  if (accelBrake > 0) {
    // Full torque up to the taper band below the top speed, fading through
    // it to a share that still beats the drag, none at the top speed itself.
    const float room = MaxSpeed - CurrentSpeed;
    float share = 0;
    if (room > 0) share = torqueTaper > 0 ? std::clamp(room / torqueTaper, kHoldShare, 1.0f) : 1.0f;
    motor = accelBrake * motorTorque * share;
  } else if (accelBrake < 0) {
    if (CurrentSpeed > brakeSpeed) {
      brake = -accelBrake * brakeTorque;
    } else {
      const float room = std::min(reverseSpeed, MaxSpeed) + CurrentSpeed;
      const float share = torqueTaper > 0 ? std::clamp(room / torqueTaper, 0.0f, 1.0f) : (room > 0 ? 1.0f : 0.0f);
      motor = accelBrake * reverseTorque * share;
    }
  }
  for (kv::WheelCollider* w : rear_) w->motorTorque = motor;
  for (kv::WheelCollider* w : all_) w->brakeTorque = brake;
}

// On the ground: pressed down with the speed. In the air: the spin dies
// away and the bike pitches to the lie of the ground below, so it comes down
// on both wheels.
void CarController::Fly(float dt) {
  const kv::Transform& t = transform();
  if (IsGrounded()) {
    rb_->AddForce(-t.up() * (downforce * std::abs(CurrentSpeed)));
    return;
  }
  rb_->AddTorque(-rb_->angularVelocity() * std::min(airSpinDamping, 1.0f / dt), kv::ForceMode::kAcceleration);
  kv::Vec3 groundUp = kv::math::kUp;
  if (physics_) {
    const kv::Vec3 below = t.position() - t.up() * kProbeStart;
    if (auto hit = physics_->Raycast(below, -kv::math::kUp, kProbeReach, ~0u, false, rb_)) groundUp = hit->normal;
  }
  const kv::Vec3 right = t.right();
  const float pitchError = std::asin(std::clamp(glm::dot(glm::cross(t.up(), groundUp), right), -1.0f, 1.0f));
  rb_->AddTorque(right * (airRighting * pitchError), kv::ForceMode::kAcceleration);
}

// Revs climb through each gear band of the speed range and drop at each change.
void CarController::CountRevs() {
  const int32_t bands = std::max(gears, 1);
  const float share = topSpeed > 0 ? std::clamp(std::abs(CurrentSpeed) / topSpeed, 0.0f, 1.0f) : 0.0f;
  const float band = 1.0f / static_cast<float>(bands);
  CurrentGear = std::min(static_cast<int32_t>(share / band), bands - 1);
  const float inGear = std::clamp((share - static_cast<float>(CurrentGear) * band) / band, 0.0f, 1.0f);
  const float floor = 0.3f * static_cast<float>(CurrentGear) / static_cast<float>(bands);
  const float curve = 1.0f - (1.0f - inGear) * (1.0f - inGear);
  Revs = floor + (1.0f - floor) * curve;
}

// The model leans with steering times speed; wheel models follow their wheels.
void CarController::LateUpdate() {
  const float dt = static_cast<float>(time().deltaTime);
  const float speedShare = topSpeed > 0 ? std::clamp(CurrentSpeed / topSpeed, 0.0f, 1.0f) : 0.0f;
  lean_ = MoveTowards(lean_, steerInput_ * speedShare * leanAngle, leanSpeed * dt);
  if (leanTarget) leanTarget->SetLocalRotation(leanRest_ * kv::math::FromEuler({0, 0, -lean_}));
  kv::Vec3 p;
  kv::Quat q;
  if (frontWheelModel && !front_.empty()) {
    front_.front()->GetWorldPose(p, q);
    frontWheelModel->SetPositionAndRotation(p, q);
  }
  if (rearWheelModel && !rear_.empty()) {
    rear_.front()->GetWorldPose(p, q);
    rearWheelModel->SetPositionAndRotation(p, q);
  }
}

KV_REGISTER_COMPONENT(CarController)

}  // namespace kelvane
