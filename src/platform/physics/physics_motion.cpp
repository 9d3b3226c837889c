// Velocities, drag, gravity, freezing, materials, forces and sleep.
#include <algorithm>

#include "platform/physics/bullet_math.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// Bullet multiplies by this per axis: freezing x alone gives (0, 1, 1).
btVector3 Factor(const std::array<bool, 3>& freeze) {
  return btVector3(freeze[0] ? 0.0f : 1.0f, freeze[1] ? 0.0f : 1.0f, freeze[2] ? 0.0f : 1.0f);
}

// World-space inertia tensor times `v`: turns an angular acceleration into a torque.
btVector3 WorldInertiaTimes(const BodyRecord& r, const btVector3& v) {
  const btMatrix3x3& rot = r.body->getCenterOfMassTransform().getBasis();
  // localInertia is diagonal only in the body's axes, so v is turned into them, scaled per axis
  // and turned back.
  const btVector3 local = rot.transpose() * v;
  return rot * (local * r.localInertia);
}

}  // namespace

Vec3 World::LinearVelocity(BodyId id) const {
  // This is the velocity of the centre of mass, which differs from that of the body origin when
  // the body spins and the two are apart.
  const BodyRecord* r = impl_->Get(id);
  return r ? ToKv(r->body->getLinearVelocity()) : Vec3(0.0f);
}

Vec3 World::AngularVelocity(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? ToKv(r->body->getAngularVelocity()) : Vec3(0.0f);
}

Vec3 World::PointVelocity(BodyId id, const Vec3& worldPoint) const {
  const BodyRecord* r = impl_->Get(id);
  if (!r) return Vec3(0.0f);
  // Despite its name, the Bullet call takes an offset from the centre of mass in world axes and
  // returns v + w x offset: spin (0, 0, 2) at offset (1, 0, 0) adds (0, 2, 0).
  return ToKv(r->body->getVelocityInLocalPoint(ToBt(worldPoint) - r->body->getCenterOfMassPosition()));
}

void World::SetLinearVelocity(BodyId id, const Vec3& velocity) {
  impl_->Guard("SetLinearVelocity");
  BodyRecord* r = impl_->Get(id);
  if (!r || !r->IsDynamic()) return;
  r->body->setLinearVelocity(ToBt(velocity));
  // A body outside the world still takes the new velocity but is not woken.
  if (r->inWorld) r->body->activate(true);
}

void World::SetAngularVelocity(BodyId id, const Vec3& velocity) {
  impl_->Guard("SetAngularVelocity");
  BodyRecord* r = impl_->Get(id);
  if (!r || !r->IsDynamic()) return;
  // Bullet applies the angular factor to torques and impulses, not to a velocity set directly, so
  // frozen axes are masked here.
  r->body->setAngularVelocity(ToBt(velocity) * Factor(r->freezeRotation));
  if (r->inWorld) r->body->activate(true);
}

void World::SetDrag(BodyId id, float linearDrag, float angularDrag) {
  impl_->Guard("SetDrag");
  BodyRecord* r = impl_->Get(id);
  if (!r) return;
  // Drag is only stored in the record, with negatives raised to zero; the Bullet body is neither
  // changed nor woken here.
  r->linearDrag = std::max(linearDrag, 0.0f);
  r->angularDrag = std::max(angularDrag, 0.0f);
}

float World::LinearDrag(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? r->linearDrag : 0.0f;
}

float World::AngularDrag(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? r->angularDrag : 0.0f;
}

void World::SetUseGravity(BodyId id, bool useGravity) {
  impl_->Guard("SetUseGravity");
  BodyRecord* r = impl_->Get(id);
  // Setting the same value again returns early, so repeated calls do not keep a body awake.
  if (!r || r->useGravity == useGravity) return;
  r->useGravity = useGravity;
  impl_->ApplyGravity(*r);
  // A sleeping body is not integrated, so without this it would not react to the change.
  if (r->inWorld && r->IsDynamic()) r->body->activate(true);
}

bool World::UsesGravity(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r && r->useGravity;
}

void World::SetFreezeRotation(BodyId id, bool x, bool y, bool z) {
  impl_->Guard("SetFreezeRotation");
  BodyRecord* r = impl_->Get(id);
  if (!r) return;
  r->freezeRotation = {x, y, z};
  const btVector3 factor = Factor(r->freezeRotation);
  // The factor blocks later torques only; the spin already present on a frozen axis would carry
  // on, so the next line removes it.
  r->body->setAngularFactor(factor);
  r->body->setAngularVelocity(r->body->getAngularVelocity() * factor);
}

void World::SetFriction(BodyId id, int collider, float friction) {
  impl_->Guard("SetFriction");
  BodyRecord* r = impl_->Get(id);
  if (!r || collider < 0 || static_cast<size_t>(collider) >= r->colliders.size()) return;
  r->colliders[static_cast<size_t>(collider)].friction = friction;
  // CombineMaterials reads the collider records, while a Bullet body holds a single value, so
  // collider 0 also sets that one.
  if (collider == 0) r->body->setFriction(friction);
}

void World::SetRestitution(BodyId id, int collider, float restitution) {
  impl_->Guard("SetRestitution");
  BodyRecord* r = impl_->Get(id);
  if (!r || collider < 0 || static_cast<size_t>(collider) >= r->colliders.size()) return;
  r->colliders[static_cast<size_t>(collider)].restitution = restitution;
  // As with friction, the body's single value follows collider 0.
  if (collider == 0) r->body->setRestitution(restitution);
}

void World::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
  impl_->Guard("AddForce");
  BodyRecord* r = impl_->GetDynamic(id);
  if (!r) return;
  btRigidBody& b = *r->body;
  const btVector3 f = ToBt(force);
  // Forces build up in Bullet until a step uses them, while impulses change the velocity at once.
  // The mass factor cancels Bullet's division by mass: acceleration 2 on mass 5 applies force 10,
  // which yields 2 again.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    case ForceMode::Acceleration: b.applyCentralForce(f * r->mass); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * r->mass); break;
  }
  // Bullet does not integrate sleeping bodies, so the push would have no effect without waking the
  // body.
  b.activate(true);
}

void World::AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  impl_->Guard("AddForceAtPosition");
  BodyRecord* r = impl_->GetDynamic(id);
  if (!r) return;
  btRigidBody& b = *r->body;
  const btVector3 f = ToBt(force);
  // The arm runs from the centre of mass in world axes; a force whose line passes through that
  // centre causes no spin.
  const btVector3 arm = ToBt(worldPoint) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b.applyForce(f, arm); break;
    // Scaling by mass makes only the linear part independent of mass; the spin still depends on
    // the inertia.
    case ForceMode::Acceleration: b.applyForce(f * r->mass, arm); break;
    case ForceMode::Impulse: b.applyImpulse(f, arm); break;
    case ForceMode::VelocityChange: b.applyImpulse(f * r->mass, arm); break;
  }
  b.activate(true);
}

void World::AddTorque(BodyId id, const Vec3& torque, ForceMode mode) {
  impl_->Guard("AddTorque");
  BodyRecord* r = impl_->GetDynamic(id);
  if (!r) return;
  btRigidBody& b = *r->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // Bullet multiplies torque by the inverse inertia, so multiplying by the inertia first cancels
    // it: 2 about an axis with inertia 4 is applied as torque 8 and gives 2 again.
    case ForceMode::Acceleration: b.applyTorque(WorldInertiaTimes(*r, t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      // The velocity is written directly, so the angular factor is applied by hand to keep frozen
      // axes still; the torque calls above apply it themselves.
      b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
      break;
  }
  b.activate(true);
}

void World::WakeUp(BodyId id) {
  impl_->Guard("WakeUp");
  BodyRecord* r = impl_->GetDynamic(id);
  if (r) r->body->activate(true);
}

bool World::IsSleeping(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  // A body that Bullet is merely about to put to sleep still counts as awake. Unknown, static and
  // kinematic bodies give false.
  return r && r->IsDynamic() && r->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace kv::phys
