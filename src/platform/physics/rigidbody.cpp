// Rigidbody: settings for the PhysicsSystem and the calls that act on its
// body. Calls made before the body exists build it first; without a physics
// service in the world they keep what they can (velocities) or do nothing.
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_records.h"
#include "platform/physics/physics_system.h"

namespace kv {
namespace {

// Having no default case lets a compiler that checks enum switches point out a mode added later. A
// value outside the enum leaves the switch and is treated as Force.
phys::ForceMode ToPhys(ForceMode mode) {
  switch (mode) {
    case ForceMode::kForce:
      return phys::ForceMode::Force;
    case ForceMode::kAcceleration:
      return phys::ForceMode::Acceleration;
    case ForceMode::kImpulse:
      return phys::ForceMode::Impulse;
    case ForceMode::kVelocityChange:
      return phys::ForceMode::VelocityChange;
  }
  return phys::ForceMode::Force;
}

}  // namespace

// The pending velocities and the move targets are run-time state and are not listed as fields. The
// range given for mass starts above zero.
void Rigidbody::Reflect(Fields<Rigidbody>& f) {
  f.Add("mass", &Rigidbody::mass).Range(0.0001, 1e6);
  f.Add("drag", &Rigidbody::drag);
  f.Add("angularDrag", &Rigidbody::angularDrag);
  f.Add("useGravity", &Rigidbody::useGravity);
  f.Add("isKinematic", &Rigidbody::isKinematic);
  f.Add("overrideCenterOfMass", &Rigidbody::overrideCenterOfMass);
  f.Add("centerOfMass", &Rigidbody::centerOfMass);
  f.Add("freezeRotationX", &Rigidbody::freezeRotationX);
  f.Add("freezeRotationY", &Rigidbody::freezeRotationY);
  f.Add("freezeRotationZ", &Rigidbody::freezeRotationZ);
  f.Add("stabiliserStiffness", &Rigidbody::stabiliserStiffness);
  f.Add("stabiliserDamping", &Rigidbody::stabiliserDamping);
}

// Without a PhysicsSystem in the world nothing is registered, and the calls below take their
// bodiless paths.
void Rigidbody::OnEnable() {
  if (PhysicsSystem* s = world().service<PhysicsSystem>()) s->Register(*this);
}

void Rigidbody::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void Rigidbody::OnDestroy() {
  if (system_) system_->Forget(*this);
}

// The gate the body calls pass through: it returns the system only when this component is
// registered and its group has a main body. EnsureBuilt() has to come before group_ is read,
// because building is what can fill it in. Call BodyOf() only after this returned non-null.
PhysicsSystem* Rigidbody::Live() const {
  if (!system_ || !registered_) return nullptr;
  system_->EnsureBuilt();
  return (group_ && group_->main) ? system_ : nullptr;
}

Vec3 Rigidbody::velocity() const {
  PhysicsSystem* s = Live();
  return s ? s->physicsWorld().LinearVelocity(s->BodyOf(*this)) : pendingVelocity_;
}

// With a live body the value goes straight to the simulation and pendingVelocity_ is left as it
// was. Without one the value is held, and velocity() reads the same one back.
void Rigidbody::SetVelocity(const Vec3& v) {
  if (PhysicsSystem* s = Live()) {
    s->physicsWorld().SetLinearVelocity(s->BodyOf(*this), v);
  } else {
    pendingVelocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  PhysicsSystem* s = Live();
  return s ? s->physicsWorld().AngularVelocity(s->BodyOf(*this)) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (PhysicsSystem* s = Live()) {
    s->physicsWorld().SetAngularVelocity(s->BodyOf(*this), w);
  } else {
    pendingAngularVelocity_ = w;
  }
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  PhysicsSystem* s = Live();
  return s ? s->physicsWorld().PointVelocity(s->BodyOf(*this), worldPoint) : pendingVelocity_;
}

// Unlike a velocity, a force is not kept when there is no live body: the call is simply dropped.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (PhysicsSystem* s = Live()) s->physicsWorld().AddForce(s->BodyOf(*this), force, ToPhys(mode));
}

// Turns the body-local force into world space with the physics body's own rotation, not the
// transform's. For a body turned 90 degrees about y, (0, 0, 10) becomes (10, 0, 0).
void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
  if (PhysicsSystem* s = Live()) {
    const phys::BodyId id = s->BodyOf(*this);
    s->physicsWorld().AddForce(id, s->physicsWorld().Rotation(id) * force, ToPhys(mode));
  }
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (PhysicsSystem* s = Live())
    s->physicsWorld().AddForceAtPosition(s->BodyOf(*this), force, worldPoint, ToPhys(mode));
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (PhysicsSystem* s = Live()) s->physicsWorld().AddTorque(s->BodyOf(*this), torque, ToPhys(mode));
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
  if (PhysicsSystem* s = Live()) {
    const phys::BodyId id = s->BodyOf(*this);
    s->physicsWorld().AddTorque(id, s->physicsWorld().Rotation(id) * torque, ToPhys(mode));
  }
}

// The field is set first, since Live() may build the body and ApplyKinematic() is handed only this
// component. Without a live body the field alone carries the change.
void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (PhysicsSystem* s = Live()) s->ApplyKinematic(*this);
}

// Only records the target; the body is not touched here. A second call before the target is used
// replaces the first.
void Rigidbody::MovePosition(const Vec3& position) {
  hasMoveTarget_ = true;
  moveTarget_ = position;
}

// Has a flag of its own, so a rotation can be asked for without a position and the other way
// round.
void Rigidbody::MoveRotation(const Quat& rotation) {
  hasRotationTarget_ = true;
  rotationTarget_ = rotation;
}

// Without a body the centre comes from the transform: centerOfMass when it is overridden,
// otherwise the object's origin. With an unrotated, unscaled transform at (0, 2, 0) and an
// override of (0, 0.5, 0) the result is (0, 2.5, 0).
Vec3 Rigidbody::worldCenterOfMass() const {
  if (PhysicsSystem* s = Live()) return s->physicsWorld().WorldCentreOfMass(s->BodyOf(*this));
  return transform().TransformPoint(overrideCenterOfMass ? centerOfMass : Vec3(0));
}

// No live body counts as awake.
bool Rigidbody::IsSleeping() const {
  PhysicsSystem* s = Live();
  return s && s->physicsWorld().IsSleeping(s->BodyOf(*this));
}

void Rigidbody::WakeUp() {
  if (PhysicsSystem* s = Live()) s->physicsWorld().WakeUp(s->BodyOf(*this));
}

KV_REGISTER_COMPONENT(Rigidbody)

}  // namespace kv
