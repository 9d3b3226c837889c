// Registration of components and building their bodies and vehicles.
// Removals happen at once (the body leaves the world and its pairs exit in
// the next step); building waits for the next fixed step or the first call
// that needs the body, so that a scene or a chain of AddComponent calls is
// complete when its bodies are made.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_records.h"
#include "platform/physics/physics_system.h"

namespace kv {
namespace {

constexpr float kPlaceholderRadius = 0.5f;        // in metres: the inert shape of a Rigidbody without colliders
// A suspensionDistance of 0.3 m leaves 0.18 m of travel.
constexpr float kTravelShare = 0.6f;              // compression room, as a share of the suspension length
// The two shares average to 1, so the damper value is the mean of both directions: 4500 gives 3500
// while compressing and 5500 while extending.
constexpr float kCompressionShare = 7.0f / 9.0f;  // damping while compressing, share of the damper
constexpr float kRelaxationShare = 11.0f / 9.0f;  // damping while extending, share of the damper

// Must agree with the clamp in PushState, which compares its result with the layer stored here and
// would otherwise send the layer again.
int ClampLayer(int layer) { return std::clamp(layer, 0, phys::kMaxLayers - 1); }

// Removes every equal entry and keeps the order of the rest, which colliders_ needs to stay in
// registration order.
template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

// ---------------------------------------------------------------- groups

PhysicsSystem::Group* PhysicsSystem::NewGroup(Rigidbody* rb, Collider* staticCollider) {
  // A group stands for a Rigidbody or for a single static collider, and the other pointer is null.
  // It is held by unique_ptr, so components can keep its address while groups_ grows.
  auto g = std::make_unique<Group>();
  g->rigidbody = rb;
  g->staticCollider = staticCollider;
  groups_.push_back(std::move(g));
  dirty_ = true;
  return groups_.back().get();
}

// Moves the bodies to the graveyard first, so their exits can still be resolved after the group is
// freed. The caller must clear its own pointer to the group.
void PhysicsSystem::DropGroup(Group* g) {
  if (!g) return;
  RemoveBodies(*g, false);
  for (auto it = groups_.begin(); it != groups_.end(); ++it) {
    if (it->get() == g) {
      groups_.erase(it);
      return;
    }
  }
}

// The group's flag says what to build, and dirty_ lets EnsureBuilt return early when nothing
// waits. Null is accepted because a collider may sit under a Rigidbody that has no group yet.
void PhysicsSystem::MarkDirty(Group* g) {
  if (!g) return;
  g->dirty = true;
  dirty_ = true;
}

PhysicsSystem::Group* PhysicsSystem::GroupFor(Collider& c) { return c.rigidbody_ ? c.rigidbody_->group_ : c.group_; }

// Finds the collider's Rigidbody again and moves it to the right group.
void PhysicsSystem::Resolve(Collider& c) {
  Rigidbody* rb = c.gameObject().GetComponentInParent<Rigidbody>();
  // The second condition lets a newly registered collider through: with no body above it both
  // pointers are null, yet it still needs a static group.
  if (rb == c.rigidbody_ && (rb || c.group_)) return;
  // Looked up before rigidbody_ changes, because GroupFor depends on it. The old body goes at
  // once, since it still contains this collider's shape.
  if (Group* old = GroupFor(c)) {
    RemoveBodies(*old, true);
    MarkDirty(old);
  }
  if (c.group_ && rb) {
    // The body has already been removed above and marked as rebuilt, so this finds empty slots and
    // only frees the group.
    DropGroup(c.group_);
    c.group_ = nullptr;
  }
  c.rigidbody_ = rb;
  if (rb) {
    MarkDirty(rb->group_);
  } else {
    if (!c.group_) c.group_ = NewGroup(nullptr, &c);
    MarkDirty(c.group_);
  }
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Register(Collider& c) {
  if (c.registered_ || c.isDestroyed()) return;
  kvWorld_ = &c.world();
  c.system_ = this;
  c.registered_ = true;
  // Makes Resolve treat the collider as new, whatever body it had before it was unregistered.
  c.rigidbody_ = nullptr;
  colliders_.push_back(&c);
  Resolve(c);
}

void PhysicsSystem::Unregister(Collider& c) {
  if (!c.registered_) return;
  // Cleared before the group is marked, since MembersOf goes by this flag when the remaining
  // colliders are rebuilt.
  c.registered_ = false;
  EraseValue(colliders_, &c);
  // A static collider takes its group with it; one under a Rigidbody leaves the group behind, to
  // be rebuilt from the others.
  if (c.group_) {
    DropGroup(c.group_);
    c.group_ = nullptr;
  } else if (Group* g = GroupFor(c)) {
    RemoveBodies(*g, true);
    MarkDirty(g);
  }
  // These go last, because GroupFor above still needs rigidbody_.
  c.body_ = nullptr;
  c.index_ = -1;
  c.rigidbody_ = nullptr;
}

void PhysicsSystem::Register(Rigidbody& rb) {
  if (rb.registered_ || rb.isDestroyed()) return;
  kvWorld_ = &rb.world();
  rb.system_ = this;
  rb.registered_ = true;
  // The group must exist before the colliders are resolved, because Resolve marks it for building.
  rb.group_ = NewGroup(&rb, nullptr);
  // Colliders and wheels below it that were static or belonged to a body above now belong to it.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
    if (c->registered_) Resolve(*c);
  }
  for (WheelCollider* w : rb.gameObject().GetComponentsInChildren<WheelCollider>(true)) {
    if (!w->registered_) continue;
    // Finds the nearest Rigidbody, so a wheel under a closer nested body stays with that one.
    Rigidbody* now = w->gameObject().GetComponentInParent<Rigidbody>();
    if (now == w->rigidbody_) continue;
    if (w->rigidbody_ && w->rigidbody_->group_) {
      // The body that loses the wheel must rebuild its vehicle as well.
      w->rigidbody_->group_->vehicleDirty = true;
    }
    w->rigidbody_ = now;
  }
  rb.group_->vehicleDirty = true;
}

// Colliders and wheels keep pointing at rb, now without a group: a later Register picks them up
// again through MembersOf and WheelsOf, while Forget finds them another body. RemoveBodies saves a
// dynamic body's velocity, so it resumes with it if it returns.
void PhysicsSystem::Unregister(Rigidbody& rb) {
  if (!rb.registered_) return;
  rb.registered_ = false;
  DropGroup(rb.group_);
  rb.group_ = nullptr;
  rb.hasMoveTarget_ = rb.hasRotationTarget_ = false;
}

void PhysicsSystem::Register(WheelCollider& w) {
  if (w.registered_ || w.isDestroyed()) return;
  kvWorld_ = &w.world();
  w.system_ = this;
  w.registered_ = true;
  w.rigidbody_ = w.gameObject().GetComponentInParent<Rigidbody>();
  // The wheel stays registered all the same, and a Rigidbody registered above it later takes it
  // over.
  if (!w.rigidbody_) Log("physics: the wheel on " + w.gameObject().path() + " has no Rigidbody above it");
  if (w.rigidbody_ && w.rigidbody_->group_) {
    w.rigidbody_->group_->vehicleDirty = true;
    dirty_ = true;
  }
}

void PhysicsSystem::Unregister(WheelCollider& w) {
  if (!w.registered_) return;
  w.registered_ = false;
  w.grounded_ = false;
  if (w.rigidbody_ && w.rigidbody_->group_) {
    Group& g = *w.rigidbody_->group_;
    // Nulled and not erased, so the other wheels keep their numbers until the vehicle is rebuilt.
    std::replace(g.wheels.begin(), g.wheels.end(), &w, static_cast<WheelCollider*>(nullptr));
    g.vehicleDirty = true;
    dirty_ = true;
  }
}

// ---------------------------------------------------------------- building

void PhysicsSystem::EnsureBuilt() {
  // A query may come before the first fixed step; kvWorld_ is then known from the first component
  // that registered.
  if (kvWorld_ && !scanned_) ScanWorld(*kvWorld_);
  if (!dirty_) return;
  dirty_ = false;
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i]->dirty) Rebuild(*groups_[i]);
  }
  // A second pass, because a vehicle needs its chassis body, and Rebuild asks for a new vehicle
  // whenever it replaces that body.
  for (size_t i = 0; i < groups_.size(); ++i) {
    if (groups_[i]->vehicleDirty) BuildVehicle(*groups_[i]);
  }
}

// Goes by the resolved rigidbody_, which leaves out colliders further down that belong to a nested
// Rigidbody.
std::vector<Collider*> PhysicsSystem::MembersOf(const Rigidbody& rb) const {
  std::vector<Collider*> out;
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>()) {
    if (c->registered_ && c->rigidbody_ == &rb) out.push_back(c);
  }
  return out;
}

// The order of this list becomes the wheel numbering of the vehicle.
std::vector<WheelCollider*> PhysicsSystem::WheelsOf(const Rigidbody& rb) const {
  std::vector<WheelCollider*> out;
  for (WheelCollider* w : rb.gameObject().GetComponentsInChildren<WheelCollider>()) {
    if (w->registered_ && w->rigidbody_ == &rb) out.push_back(w);
  }
  return out;
}

void PhysicsSystem::RemoveBodies(Group& g, bool rebuilt) {
  for (std::unique_ptr<BodyEntry>* slot : {&g.main, &g.trigger}) {
    std::unique_ptr<BodyEntry>& e = *slot;
    if (!e) continue;
    // Asks the world for the type, because isKinematic may have been changed by the game since the
    // body was made. The follower is left out, as its speed is not the Rigidbody's own. This must
    // happen before RemoveBody.
    if (g.rigidbody && !e->follower && world_.Type(e->id) == phys::BodyType::Dynamic) {
      // A rebuilt body carries on at the same speed.
      g.rigidbody->pendingVelocity_ = world_.LinearVelocity(e->id);
      g.rigidbody->pendingAngularVelocity_ = world_.AngularVelocity(e->id);
    }
    world_.RemoveBody(e->id);
    if (e->id.index < bySlot_.size() && bySlot_[e->id.index] == e.get()) bySlot_[e->id.index] = nullptr;
    for (Collider* c : e->colliders) {
      // Skips placeholders and colliders that already point to another entry.
      if (c && c->body_ == e.get()) {
        c->body_ = nullptr;
        c->index_ = -1;
      }
    }
    e->rebuilt = rebuilt;
    // The entry outlives its body here, so the next step can still resolve the exits; the move
    // also leaves the group's slot empty.
    graveyard_.push_back(std::move(e));
  }
  g.vehicle = {};  // went with its chassis
  if (g.rigidbody) g.vehicleDirty = true;
}

void PhysicsSystem::Rebuild(Group& g) {
  g.dirty = false;
  RemoveBodies(g, true);
  if (!g.rigidbody) {
    Collider* c = g.staticCollider;
    // May come back null when the collider has no shape yet; the group then stays without a body
    // until CheckShapes sees the signature change.
    g.main.reset(BuildBody(g, {c}, phys::BodyType::Static, c->isTrigger, false));
    return;
  }
  Rigidbody& rb = *g.rigidbody;
  std::vector<Collider*> solids, triggers;
  for (Collider* c : MembersOf(rb)) {
    if (dynamic_cast<MeshCollider*>(c)) {
      Log("physics: the mesh collider on " + c->gameObject().path() +
          " is ignored: mesh colliders are static and cannot belong to a Rigidbody");
      continue;
    }
    (c->isTrigger ? triggers : solids).push_back(c);
  }
  const phys::BodyType type = rb.isKinematic ? phys::BodyType::Kinematic : phys::BodyType::Dynamic;
  // Two solids and one trigger make two bodies: a main body with both solids and a kinematic
  // trigger part. Triggers alone form the main body themselves, and with no colliders at all a
  // placeholder holds the mass and motion.
  if (!solids.empty()) {
    g.main.reset(BuildBody(g, solids, type, false, false));
    // Comes after g.main is set, because BuildBody reads it to tie the trigger part to the solid
    // one.
    if (!triggers.empty()) g.trigger.reset(BuildBody(g, triggers, phys::BodyType::Kinematic, true, false));
  } else if (!triggers.empty()) {
    g.main.reset(BuildBody(g, triggers, type, true, false));
  } else {
    g.main.reset(BuildBody(g, {}, type, true, true));
  }
  if (g.trigger) g.trigger->follower = true;
  g.vehicleDirty = true;
  // The new body already has these values, so they are noted as sent and PushState passes on only
  // later changes. The stabiliser values are noted by BuildVehicle.
  physics_detail::AppliedSettings& a = g.applied;
  a.mass = rb.mass;
  a.drag = rb.drag;
  a.angularDrag = rb.angularDrag;
  a.useGravity = rb.useGravity;
  a.isKinematic = rb.isKinematic;
  a.overrideCenterOfMass = rb.overrideCenterOfMass;
  a.centerOfMass = rb.centerOfMass;
  a.freeze[0] = rb.freezeRotationX;
  a.freeze[1] = rb.freezeRotationY;
  a.freeze[2] = rb.freezeRotationZ;
}

// Returns an entry that the caller must own, or null if there is no shape to build or the world
// refuses the body.
PhysicsSystem::BodyEntry* PhysicsSystem::BuildBody(Group& g, const std::vector<Collider*>& members, phys::BodyType type,
                                                   bool trigger, bool placeholder) {
  auto entry = std::make_unique<BodyEntry>();
  Rigidbody* rb = g.rigidbody;
  Transform& origin = rb ? rb->transform() : g.staticCollider->transform();
  phys::BodyDesc d;
  d.type = type;
  d.isTrigger = trigger;
  d.position = origin.position();
  d.rotation = origin.rotation();
  const Quat toBody = glm::inverse(d.rotation);
  for (Collider* c : members) {
    phys::ColliderDesc cd;
    const Vec3 scale = c->transform().lossyScale();
    // Noted before Describe can refuse the collider, or CheckShapes would see it as changed again
    // in every step.
    c->builtShape_ = c->ShapeSignature();
    c->builtScale_ = scale;
    c->builtCenter_ = c->center;
    c->builtTrigger_ = c->isTrigger;
    c->builtFriction_ = c->friction;
    c->builtBounciness_ = c->bounciness;
    if (!c->Describe(cd, scale)) continue;
    // Converts the shape from the collider's space to the body's. With an unrotated body at (10,
    // 0, 0), an unrotated child at (12, 1, 0) and a shape offset of (0, 0.5, 0), the shape lands
    // at (2, 1.5, 0).
    if (&c->transform() != &origin) {
      const Quat rel = glm::normalize(toBody * c->transform().rotation());
      cd.position = toBody * (c->transform().position() - d.position) + rel * cd.position;
      cd.rotation = glm::normalize(rel * cd.rotation);
    }
    cd.friction = c->friction;
    cd.restitution = c->bounciness;
    // Both lists grow together, so index_ means the same collider in the entry and in the world's
    // body.
    d.colliders.push_back(cd);
    entry->colliders.push_back(c);
  }
  if (d.colliders.empty()) {
    // A Rigidbody gets the placeholder even when it has colliders but none of them yields a shape.
    if (!placeholder && !rb) return nullptr;  // a mesh collider still waiting for its triangles
    phys::ColliderDesc sphere;
    sphere.type = phys::ShapeType::Sphere;
    sphere.radius = kPlaceholderRadius;
    d.colliders.push_back(sphere);
    // The null entry keeps the list as long as the body's list of shapes.
    entry->colliders.push_back(nullptr);
    d.isTrigger = true;
  }
  d.layer = static_cast<uint32_t>(ClampLayer(origin.gameObject().layer()));
  // A rigidbody's trigger part rides on its solid part: the two never meet.
  if (g.main) d.partOf = g.main->id;
  if (rb && type != phys::BodyType::Static) {
    d.mass = rb->mass;
    d.linearDrag = rb->drag;
    d.angularDrag = rb->angularDrag;
    d.useGravity = rb->useGravity;
    d.autoCentreOfMass = !rb->overrideCenterOfMass;
    d.centreOfMass = rb->centerOfMass;
    d.freezeRotationX = rb->freezeRotationX;
    d.freezeRotationY = rb->freezeRotationY;
    d.freezeRotationZ = rb->freezeRotationZ;
    if (type == phys::BodyType::Dynamic) {
      d.linearVelocity = rb->pendingVelocity_;
      d.angularVelocity = rb->pendingAngularVelocity_;
    }
  }
  const phys::BodyId id = world_.AddBody(d);
  if (!id.IsValid()) {
    Log("physics: no body could be made for " + origin.gameObject().path());
    return nullptr;
  }
  entry->id = id;
  entry->group = &g;
  entry->rigidbody = rb;
  // Stays the same when a rebuild replaces the entry, so the old and the new body can be
  // recognised as one.
  entry->identity = rb ? static_cast<const void*>(rb) : static_cast<const void*>(g.staticCollider);
  entry->origin = &origin;
  entry->trigger = d.isTrigger;
  entry->layer = static_cast<int>(d.layer);
  entry->syncedPosition = d.position;
  entry->syncedRotation = d.rotation;
  for (size_t i = 0; i < entry->colliders.size(); ++i) {
    if (Collider* c = entry->colliders[i]) {
      c->body_ = entry.get();
      c->index_ = static_cast<int>(i);
    }
  }
  // Cleared only after a dynamic body has taken them over; after a failure or for a kinematic body
  // they stay for a later build.
  if (rb && type == phys::BodyType::Dynamic) {  // handed over (a trigger part is never dynamic)
    rb->pendingVelocity_ = Vec3(0);
    rb->pendingAngularVelocity_ = Vec3(0);
  }
  // Index 7 with five slots grows the table to eight, with the new slots null until used.
  if (id.index >= bySlot_.size()) bySlot_.resize(id.index + 1, nullptr);
  bySlot_[id.index] = entry.get();
  return entry.release();
}

void PhysicsSystem::BuildVehicle(Group& g) {
  if (!g.rigidbody || !g.main) {
    // Nothing is lost by clearing the flag: Rebuild sets it again when it runs.
    g.vehicleDirty = false;
    return;
  }
  Rigidbody& rb = *g.rigidbody;
  if (rb.isKinematic) return;  // waits until the body turns dynamic
  g.vehicleDirty = false;
  if (g.vehicle.IsValid()) world_.RemoveVehicle(g.vehicle);
  g.vehicle = {};
  // Collected afresh, which drops the slots of unregistered wheels and renumbers the rest.
  g.wheels = WheelsOf(rb);
  g.applied.stabiliserStiffness = rb.stabiliserStiffness;
  g.applied.stabiliserDamping = rb.stabiliserDamping;
  // Comes after the stabiliser values are stored, or PushState would call this again in every step
  // for a body without wheels.
  if (g.wheels.empty()) return;
  phys::VehicleDesc desc;
  desc.chassis = g.main->id;
  desc.stabiliserStiffness = rb.stabiliserStiffness;
  desc.stabiliserDamping = rb.stabiliserDamping;
  const Vec3 origin = rb.transform().position();
  const Quat toBody = glm::inverse(rb.transform().rotation());
  for (WheelCollider* w : g.wheels) {
    phys::WheelDesc wd;
    // The wheel's centre goes to world space and then into the unscaled frame of the body, so the
    // chassis scale is already contained in the distance.
    wd.connectionPoint = toBody * (w->transform().TransformPoint(w->center) - origin);
    wd.radius = w->radius;
    wd.suspensionRestLength = w->suspensionDistance;
    wd.suspensionTravel = w->suspensionDistance * kTravelShare;
    wd.suspensionStiffness = w->suspensionSpring;
    wd.dampingCompression = w->suspensionDamper * kCompressionShare;
    wd.dampingRelaxation = w->suspensionDamper * kRelaxationShare;
    wd.maxSuspensionForce = w->maxSuspensionForce;
    wd.frictionSlip = w->forwardFriction;
    wd.rollInfluence = w->rollInfluence;
    wd.steer = w->steers;
    wd.drive = w->drives;
    desc.wheels.push_back(wd);
  }
  g.vehicle = world_.AddVehicle(desc);
  // The handle stays invalid, so PushState and PullState pass over the wheels while the body
  // itself carries on.
  if (!g.vehicle.IsValid()) Log("physics: no vehicle could be made for " + rb.gameObject().path());
}

}  // namespace kv
