// Creating, removing, enabling and posing bodies; body type and layer.
#include <algorithm>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// AddBody and SetMass raise smaller masses to this, so a mass of 0 becomes 0.0001 kg. Bullet reads
// a zero mass as an immovable body.
constexpr float kMinMass = 1e-4f;  // in kilograms
// A pose set by hand within these of the last keeps the body's contacts.
constexpr float kNudgeDistance = 0.05f;           // in metres
// Five degrees, about 0.087 radians. A pose change counts as a nudge when both this and the
// distance limit hold.
constexpr float kNudgeAngle = 5.0f * 0.0174533f;  // in radians

// One factor per axis: 0 stops torque from turning the body about it, 1 leaves it free. Freezing x
// and z gives (0, 1, 0).
btVector3 AngularFactor(const std::array<bool, 3>& freeze) {
  return btVector3(freeze[0] ? 0.0f : 1.0f, freeze[1] ? 0.0f : 1.0f, freeze[2] ? 0.0f : 1.0f);
}

// Works from the shape's box in its own frame. A box with half extents 2, 1 and 0.5 gets a motion
// threshold of 0.25 and a swept sphere of radius 0.4, which is narrower than its thinnest side.
void SetupContinuous(btRigidBody& body) {
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 half = (hi - lo) * btScalar(0.5);
  const btScalar smallest = std::min({half.x(), half.y(), half.z()});
  // Sweep once the body moves more than half its thinnest size in a step.
  body.setCcdMotionThreshold(smallest * btScalar(0.5));
  body.setCcdSweptSphereRadius(smallest * btScalar(0.8));
}

}  // namespace

void World::Impl::SetOriginTransform(BodyRecord& r, const btTransform& origin, bool teleport) {
  btRigidBody& b = *r.body;
  // Bullet poses a body by its centre of mass, so the offset is applied in the body's own frame.
  // An unturned origin at (10, 0, 0) with its centre at (0, 1, 0) puts the Bullet body at (10, 1,
  // 0).
  const btTransform com = origin * btTransform(btQuaternion::getIdentity(), r.centreOfMass);
  if (!teleport && r.type == BodyType::Kinematic) {
    // Bullet turns the change over the next step into the body's velocity.
    b.setWorldTransform(com);
    // The interpolation transform stays at the old pose on purpose: Bullet takes the velocity from
    // the difference between the two, and setting both would make it zero.
    return;
  }
  // A nudge (a roll eased back, a few millimetres) keeps the collision
  // algorithms of the pairs that do not touch; a touching pair, or any pair
  // after a real jump, starts afresh from the new pose.
  const btTransform& before = b.getWorldTransform();
  // Must be worked out before setWorldTransform, because `before` refers to the body's live
  // transform and would then equal `com`. A shift of 0.03 m with a turn of 2 degrees is a nudge; a
  // shift of 0.06 m is not, whatever the turn.
  const bool nudge = (before.getOrigin() - com.getOrigin()).length2() < kNudgeDistance * kNudgeDistance &&
                     before.getRotation().angleShortestPath(com.getRotation()) < kNudgeAngle;
  b.setWorldTransform(com);
  // With both transforms equal, a teleported kinematic body gains no velocity from the jump.
  b.setInterpolationWorldTransform(com);
  if (r.inWorld) {
    world->updateSingleAabb(&b);
    // Old contact points describe the old place: let the next step rebuild them.
    DropContactCache(r, nudge);
    // A sleeping body would otherwise stay hanging at its new pose.
    if (r.IsDynamic()) b.activate(true);
  }
}

// The order matters: colliders give the shape, the mass properties need the shape, and the Bullet
// body needs both. The record joins `bodies` only at the end, so an early return leaves no body
// behind and gives an empty id.
BodyId World::AddBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  w.Guard("AddBody");
  if (desc.layer >= kMaxLayers) {
    Log("physics: AddBody with a layer outside 0..31");
    return {};
  }
  auto record = std::make_unique<BodyRecord>();
  BodyRecord& r = *record;
  r.type = desc.type;
  r.isTrigger = desc.isTrigger;
  r.useGravity = desc.useGravity;
  r.autoCentreOfMass = desc.autoCentreOfMass;
  r.customCentreOfMass = ToBt(desc.centreOfMass);
  r.freezeRotation = {desc.freezeRotationX, desc.freezeRotationY, desc.freezeRotationZ};
  r.layer = desc.layer;
  r.userId = desc.userId;
  r.userData = desc.userData;
  r.partOf = desc.partOf;
  r.mass = std::max(desc.mass, kMinMass);
  r.linearDrag = std::max(desc.linearDrag, 0.0f);
  r.angularDrag = std::max(desc.angularDrag, 0.0f);
  if (!w.BuildColliders(r, desc)) return {};
  w.UpdateMassProperties(r);

  const bool dynamic = r.IsDynamic();
  // Static and kinematic bodies get zero mass here, while the record keeps the real one for a
  // later SetKinematic. There is no motion state, so poses are read from and written to the body
  // itself.
  btRigidBody::btRigidBodyConstructionInfo info(dynamic ? r.mass : 0.0f, nullptr, r.root,
                                                dynamic ? r.localInertia : btVector3(0, 0, 0));
  info.m_startWorldTransform =
      ToBt(desc.position, desc.rotation) * btTransform(btQuaternion::getIdentity(), r.centreOfMass);
  // Reads the first collider, so a successful BuildColliders must have left at least one.
  info.m_friction = r.colliders[0].friction;
  info.m_restitution = r.colliders[0].restitution;
  info.m_linearDamping = 0.0f;  // drag is ours, see Step()
  info.m_angularDamping = 0.0f;
  info.m_linearSleepingThreshold = w.settings.sleepLinearSpeed;
  info.m_angularSleepingThreshold = w.settings.sleepAngularSpeed;
  r.body = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *r.body;
  // The record is on the heap, so this pointer still holds after its unique_ptr is moved below.
  b.setUserPointer(&r);
  int flags = b.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Contacts are still found for a trigger, but they push nothing.
  if (r.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (r.type == BodyType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);
  if (r.type == BodyType::Kinematic) b.setActivationState(DISABLE_DEACTIVATION);
  // Set before the body enters the world, since Bullet would otherwise overwrite its gravity with
  // the world's on insertion.
  b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  w.ApplyGravity(r);
  b.setAngularFactor(AngularFactor(r.freezeRotation));
  if (dynamic) {
    b.setLinearVelocity(ToBt(desc.linearVelocity));
    // Bullet does not apply the angular factor to a velocity set directly, so spin about frozen
    // axes is removed here.
    b.setAngularVelocity(ToBt(desc.angularVelocity) * AngularFactor(r.freezeRotation));
  }
  if (desc.continuous) SetupContinuous(b);

  r.serial = w.nextSerial++;
  const BodyId id = w.bodies.Insert(std::move(record));
  w.AddToWorld(*w.Get(id));
  return id;
}

// Vehicles and springs go first because they depend on the body. The record owns the Bullet body,
// so it is erased only once the world has let go of it.
void World::RemoveBody(BodyId id) {
  Impl& w = *impl_;
  w.Guard("RemoveBody");
  BodyRecord* r = w.Get(id);
  if (!r) return;
  w.RemoveVehiclesOf(id);
  w.RemoveSpringsOf(id);
  w.RemoveFromWorld(*r);
  w.bodies.Erase(id);
}

bool World::IsValid(BodyId id) const { return impl_->Get(id) != nullptr; }

int World::BodyCount() const { return impl_->bodies.Count(); }

void World::SetEnabled(BodyId id, bool enabled) {
  Impl& w = *impl_;
  w.Guard("SetEnabled");
  BodyRecord* r = w.Get(id);
  // Asking for the current state does nothing, so a body is not added to the world twice.
  if (!r || r->enabled == enabled) return;
  r->enabled = enabled;
  if (enabled) {
    w.AddToWorld(*r);
    if (r->IsDynamic()) r->body->activate(true);
  } else {
    w.RemoveFromWorld(*r);
  }
  w.SyncVehicles(id);
}

bool World::IsEnabled(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r && r->enabled;
}

BodyType World::Type(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  // An unknown id also reads as Static; use IsValid to tell the two apart.
  return r ? r->type : BodyType::Static;
}

void World::SetKinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  w.Guard("SetKinematic");
  BodyRecord* r = w.Get(id);
  if (!r || r->type == BodyType::Static) return;
  if (kinematic == (r->type == BodyType::Kinematic)) return;
  if (!kinematic && r->IsMesh()) {
    Log("physics: a body with a mesh collider cannot become dynamic");
    return;
  }
  // Read before the removal, so that a disabled body stays out of the world after the switch.
  const bool wasInWorld = r->inWorld;
  // Bullet looks at the static and kinematic flags when a body is added, so they are changed while
  // it is out.
  w.RemoveFromWorld(*r);
  btRigidBody& b = *r->body;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.clearForces();
  if (kinematic) {
    r->type = BodyType::Kinematic;
    b.setMassProps(0.0f, btVector3(0, 0, 0));
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    r->type = BodyType::Dynamic;
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(r->mass, r->localInertia);
    // Forced, because a plain setActivationState cannot leave DISABLE_DEACTIVATION. A body that
    // carries vehicles is kept from sleeping.
    b.forceActivationState(r->vehicleCount > 0 ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.setDeactivationTime(0.0f);
  }
  b.updateInertiaTensor();
  // Follows the mass change because Bullet stores gravity as a force scaled by mass.
  w.ApplyGravity(*r);
  b.setInterpolationWorldTransform(b.getWorldTransform());
  b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  if (wasInWorld) w.AddToWorld(*r);
  w.SyncVehicles(id);
}

bool World::IsTrigger(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r && r->isTrigger;
}

void World::SetLayer(BodyId id, uint32_t layer) {
  Impl& w = *impl_;
  w.Guard("SetLayer");
  BodyRecord* r = w.Get(id);
  if (!r || r->layer == layer) return;
  if (layer >= kMaxLayers) {
    Log("physics: SetLayer with a layer outside 0..31 ignored");
    return;
  }
  r->layer = layer;
  // Collision filters are fixed when a body is inserted, so a new layer takes effect only by
  // putting it in again.
  w.Reinsert(*r);
}

uint32_t World::Layer(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? r->layer : 0u;
}

uint64_t World::UserId(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? r->userId : 0u;
}

void* World::UserData(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? r->userData : nullptr;
}

void World::SetUserData(BodyId id, uint64_t userId, void* userData) {
  BodyRecord* r = impl_->Get(id);
  if (!r) return;
  r->userId = userId;
  r->userData = userData;
}

Vec3 World::Position(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? ToKv(r->OriginTransform().getOrigin()) : Vec3(0.0f);
}

Quat World::Rotation(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  // The centre of mass frame is only shifted from the origin, not turned, so its rotation is the
  // body's own.
  return r ? ToKv(r->body->getCenterOfMassTransform().getRotation()) : Quat(1, 0, 0, 0);
}

void World::SetPose(BodyId id, const Vec3& position, const Quat& rotation) {
  impl_->Guard("SetPose");
  BodyRecord* r = impl_->Get(id);
  if (r) impl_->SetOriginTransform(*r, ToBt(position, rotation), true);
}

void World::MoveKinematic(BodyId id, const Vec3& position, const Quat& rotation) {
  impl_->Guard("MoveKinematic");
  BodyRecord* r = impl_->Get(id);
  // Only a kinematic body is swept to the pose with a velocity; other types are teleported, as in
  // SetPose.
  if (r) impl_->SetOriginTransform(*r, ToBt(position, rotation), r->type != BodyType::Kinematic);
}

float World::Mass(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  // The record's mass, which a kinematic body keeps although Bullet holds zero for it.
  return r ? r->mass : 0.0f;
}

void World::SetMass(BodyId id, float mass) {
  impl_->Guard("SetMass");
  BodyRecord* r = impl_->Get(id);
  if (!r) return;
  r->mass = std::max(mass, kMinMass);
  impl_->UpdateMassProperties(*r);
}

Vec3 World::CentreOfMass(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? ToKv(r->centreOfMass) : Vec3(0.0f);
}

void World::SetCentreOfMass(BodyId id, const Vec3& local) {
  impl_->Guard("SetCentreOfMass");
  BodyRecord* r = impl_->Get(id);
  if (!r || r->IsMesh()) return;
  // Turned off so that UpdateMassProperties takes the custom centre, until ResetCentreOfMass turns
  // it on again.
  r->autoCentreOfMass = false;
  r->customCentreOfMass = ToBt(local);
  impl_->UpdateMassProperties(*r);
}

void World::ResetCentreOfMass(BodyId id) {
  impl_->Guard("ResetCentreOfMass");
  BodyRecord* r = impl_->Get(id);
  if (!r || r->autoCentreOfMass) return;
  r->autoCentreOfMass = true;
  impl_->UpdateMassProperties(*r);
}

Vec3 World::WorldCentreOfMass(BodyId id) const {
  const BodyRecord* r = impl_->Get(id);
  return r ? ToKv(r->body->getCenterOfMassPosition()) : Vec3(0.0f);
}

}  // namespace kv::phys
