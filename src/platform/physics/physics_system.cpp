/*
 * Keeps components and physics bodies in agreement around each fixed step by remembering what was
 * last exchanged. CheckShapes compares colliders with the values they were built from and marks
 * groups for rebuilding. PushState sends body settings and poses that differ from the stored
 * copies, and PullState writes results back and stores them as the new basis for comparison.
 * Groups, body entries and touching pairs are shared with the building and contact code, so the
 * Forget methods strip a dying component's pointers out of them. Raycasts build waiting bodies
 * first and may therefore run before the first step.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics_records.h"

namespace kv {
namespace {

// Compares exactly, without a tolerance: the synced values are copies of earlier poses, so an
// untouched transform matches bit for bit. A rotation q and its negative count as different.
bool SamePose(const Vec3& p, const Quat& q, const Vec3& p2, const Quat& q2) {
  return p == p2 && q.x == q2.x && q.y == q2.y && q.z == q2.z && q.w == q2.w;
}

// Brings an object layer into the range the world accepts: -1 becomes 0, and anything too high
// becomes kMaxLayers - 1.
int ClampLayer(int layer) { return std::clamp(layer, 0, phys::kMaxLayers - 1); }

}  // namespace

PhysicsSystem::PhysicsSystem(const phys::WorldSettings& settings) : world_(settings) {}

// The components may outlive us (a world torn down without callbacks): they
// only ever reach us through their system pointer while frames run.
PhysicsSystem::~PhysicsSystem() = default;

// The order matters: CheckShapes marks groups that EnsureBuilt then rebuilds, and PushState needs
// those bodies to exist. The events are held by reference from Step until QueueContacts, so
// nothing in between may step the world again.
void PhysicsSystem::FixedStep(World& world, double dt) {
  kvWorld_ = &world;
  if (!scanned_) ScanWorld(world);
  DropDestroyed();
  CheckShapes();
  EnsureBuilt();
  PushState();
  const std::vector<phys::ContactEvent>& events = world_.Step(static_cast<float>(dt));
  PullState();
  QueueContacts(world, events);
}

// Components enabled before this service was added to the world.
void PhysicsSystem::ScanWorld(World& world) {
  scanned_ = true;
  // Rigidbodies go first, so that their groups exist when the colliders and wheels look for the
  // body above them. Register ignores a component that is already registered.
  for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>()) {
    if (rb->isActiveAndEnabled()) Register(*rb);
  }
  for (Collider* c : world.FindObjectsOfType<Collider>()) {
    if (c->isActiveAndEnabled()) Register(*c);
  }
  for (WheelCollider* w : world.FindObjectsOfType<WheelCollider>()) {
    if (w->isActiveAndEnabled()) Register(*w);
  }
}

// Marked for destruction during this frame: out of the world before the
// step, so the pairs' exits still find every component alive.
void PhysicsSystem::DropDestroyed() {
  // Runs backwards because Unregister erases the collider from colliders_, which shifts only the
  // entries already visited.
  for (size_t i = colliders_.size(); i-- > 0;) {
    if (i < colliders_.size() && colliders_[i]->isDestroyed()) Unregister(*colliders_[i]);
  }
  for (size_t i = groups_.size(); i-- > 0;) {
    if (i >= groups_.size()) continue;
    Group& g = *groups_[i];
    if (g.rigidbody && g.rigidbody->isDestroyed()) {
      Unregister(*g.rigidbody);
      // Unregister has dropped the group and freed g, so its wheels must not be looked at any
      // more.
      continue;
    }
    // Unregister replaces the wheel's slot with null instead of erasing it, so this loop over
    // g.wheels stays valid.
    for (WheelCollider* w : g.wheels) {
      if (w && w->isDestroyed()) Unregister(*w);
    }
  }
}

// Sizes, centres, scales or the trigger flag changed: rebuild; friction and
// bounce changed: pushed as they are.
void PhysicsSystem::CheckShapes() {
  for (Collider* c : colliders_) {
    const bool shapeChanged =
        c->ShapeSignature() != c->builtShape_ || c->center != c->builtCenter_ || c->isTrigger != c->builtTrigger_;
    // The scale is looked at only when the transform has changed since the last look.
    bool scaleChanged = false;
    if (c->body_) {
      const uint64_t stamp = c->transform().worldStamp();
      if (stamp != c->checkedStamp_) {
        // Stored even when the scale turns out the same, so a collider that has moved once is not
        // measured again until it next moves.
        c->checkedStamp_ = stamp;
        scaleChanged = c->transform().lossyScale() != c->builtScale_;
      }
    }
    if (shapeChanged || scaleChanged) {
      // Recorded here although BuildBody records them too: a mesh collider under a Rigidbody is
      // left out of the build and would otherwise look changed in every step.
      c->builtShape_ = c->ShapeSignature();
      c->builtCenter_ = c->center;
      c->builtTrigger_ = c->isTrigger;
      MarkDirty(GroupFor(*c));
      continue;
    }
    // Without a body there is nothing to push to; BuildBody takes the current friction and
    // bounciness when it makes one.
    if (!c->body_) continue;
    if (c->friction != c->builtFriction_) {
      world_.SetFriction(c->body_->id, c->index_, c->friction);
      c->builtFriction_ = c->friction;
    }
    if (c->bounciness != c->builtBounciness_) {
      world_.SetRestitution(c->body_->id, c->index_, c->bounciness);
      c->builtBounciness_ = c->bounciness;
    }
  }
}

void PhysicsSystem::PushState() {
  for (auto& owned : groups_) {
    Group& g = *owned;
    BodyEntry* main = g.main.get();
    if (!main) continue;
    // Layers are handled before the static early exit below, because a layer can change while the
    // transform stands still. The trigger part follows the main body's layer.
    const int layer = ClampLayer(main->origin->gameObject().layer());
    if (layer != main->layer) {
      main->layer = layer;
      world_.SetLayer(main->id, static_cast<uint32_t>(layer));
      if (g.trigger) {
        g.trigger->layer = layer;
        world_.SetLayer(g.trigger->id, static_cast<uint32_t>(layer));
      }
    }
    Transform& t = *main->origin;
    if (!g.rigidbody) {
      // A static collider is pushed only when its transform has moved.
      const uint64_t stamp = t.worldStamp();
      if (stamp == main->syncedStamp) continue;
      main->syncedStamp = stamp;
    }
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (!g.rigidbody) {
      // The stamp also changes with the scale, so the pose itself is compared before the static
      // body is moved.
      if (!SamePose(p, q, main->syncedPosition, main->syncedRotation)) {
        world_.SetPose(main->id, p, q);
        main->syncedPosition = p;
        main->syncedRotation = q;
      }
      continue;
    }
    Rigidbody& rb = *g.rigidbody;
    physics_detail::AppliedSettings& a = g.applied;
    // Comes first because turning dynamic may also build a waiting vehicle. ApplyKinematic updates
    // the stored copy itself; the lines below store and send in one go.
    if (rb.isKinematic != a.isKinematic) ApplyKinematic(rb);
    if (rb.mass != a.mass) world_.SetMass(main->id, a.mass = rb.mass);
    if (rb.drag != a.drag || rb.angularDrag != a.angularDrag) {
      world_.SetDrag(main->id, a.drag = rb.drag, a.angularDrag = rb.angularDrag);
    }
    if (rb.useGravity != a.useGravity) world_.SetUseGravity(main->id, a.useGravity = rb.useGravity);
    if (rb.overrideCenterOfMass != a.overrideCenterOfMass || rb.centerOfMass != a.centerOfMass) {
      a.overrideCenterOfMass = rb.overrideCenterOfMass;
      a.centerOfMass = rb.centerOfMass;
      if (a.overrideCenterOfMass) {
        world_.SetCentreOfMass(main->id, a.centerOfMass);
      } else {
        world_.ResetCentreOfMass(main->id);
      }
    }
    if (rb.freezeRotationX != a.freeze[0] || rb.freezeRotationY != a.freeze[1] || rb.freezeRotationZ != a.freeze[2]) {
      a.freeze[0] = rb.freezeRotationX;
      a.freeze[1] = rb.freezeRotationY;
      a.freeze[2] = rb.freezeRotationZ;
      world_.SetFreezeRotation(main->id, a.freeze[0], a.freeze[1], a.freeze[2]);
    }
    // BuildVehicle stores the new stabiliser values only once it is past its kinematic check, so a
    // change made on a kinematic body stays pending until it turns dynamic.
    if (rb.stabiliserStiffness != a.stabiliserStiffness || rb.stabiliserDamping != a.stabiliserDamping) {
      BuildVehicle(g);
    }

    // Where the game put it: a move target, or a transform moved by hand.
    const bool moved = !SamePose(p, q, main->syncedPosition, main->syncedRotation);
    // Each target replaces only its own half of the pose: with a move target alone, the rotation
    // still comes from the transform.
    if (rb.hasMoveTarget_) p = rb.moveTarget_;
    if (rb.hasRotationTarget_) q = glm::normalize(rb.rotationTarget_);
    if (moved || rb.hasMoveTarget_ || rb.hasRotationTarget_) {
      if (rb.isKinematic) {
        world_.MoveKinematic(main->id, p, q);
      } else {
        world_.SetPose(main->id, p, q);
      }
    }
    // A target lasts for one step; a kinematic body needs a new one each step to keep moving.
    rb.hasMoveTarget_ = rb.hasRotationTarget_ = false;
    // The trigger part is a separate kinematic body, so it is led every step to the pose the world
    // holds for the main body.
    if (g.trigger) world_.MoveKinematic(g.trigger->id, world_.Position(main->id), world_.Rotation(main->id));

    if (g.vehicle.IsValid()) {
      // The index into g.wheels is the wheel's number in the vehicle, so an empty slot is skipped
      // but still counted.
      for (size_t i = 0; i < g.wheels.size(); ++i) {
        const WheelCollider* w = g.wheels[i];
        if (!w) continue;
        const int wheel = static_cast<int>(i);
        world_.SetWheelMotorTorque(g.vehicle, wheel, w->motorTorque);
        world_.SetWheelBrakeTorque(g.vehicle, wheel, w->brakeTorque);
        world_.SetWheelSteerAngle(g.vehicle, wheel, w->steerAngle);
      }
      world_.SetLeanAngle(g.vehicle, rb.leanAngle_);
    }
  }
}

// Reads back every group that has a Rigidbody and a body, kinematic ones included; static
// colliders keep the pose the game gave them.
void PhysicsSystem::PullState() {
  for (auto& owned : groups_) {
    Group& g = *owned;
    BodyEntry* main = g.main.get();
    if (!main || !g.rigidbody) continue;
    Transform& t = *main->origin;
    t.SetPositionAndRotation(world_.Position(main->id), world_.Rotation(main->id));
    // Read back from the transform, not copied from the world: a transform under a parent may
    // return slightly different values, and PushState would take the difference for a move by
    // hand.
    main->syncedPosition = t.position();
    main->syncedRotation = t.rotation();
    if (!g.vehicle.IsValid()) continue;
    for (size_t i = 0; i < g.wheels.size(); ++i) {
      WheelCollider* w = g.wheels[i];
      if (!w) continue;
      const phys::WheelState s = world_.Wheel(g.vehicle, static_cast<int>(i));
      w->grounded_ = s.grounded;
      w->rpm_ = s.rpm;
      w->posePosition_ = s.position;
      w->poseRotation_ = s.rotation;
      w->hasPose_ = true;
      w->hit_ = WheelHit{s.hitPoint, s.hitNormal, s.forwardSlip, s.sidewaysSlip, nullptr, s.compression};
      if (s.grounded && s.groundBody.index < bySlot_.size()) {
        const BodyEntry* ground = bySlot_[s.groundBody.index];
        // Slots are reused, so the whole id must match, or a later body in the same slot could be
        // reported as the ground.
        if (ground && ground->id == s.groundBody && !ground->colliders.empty()) {
          // groundBody names a body and not a collider, so the hit gets the body's first one,
          // which is null for a placeholder.
          w->hit_.collider = ground->colliders.front();
        }
      }
    }
  }
}

// ---------------------------------------------------------------- components

void PhysicsSystem::Forget(Collider& c) {
  Unregister(c);
  // Its memory goes with this sweep: the partners get their exits now.
  std::vector<Touch> ending;
  for (const Touch& t : touching_) {
    // Only the partners' views are kept; the destroyed collider gets no exit of its own here.
    if (t.other == &c && t.self != &c) ending.push_back(t);
  }
  // Pairs and graveyard entries are cleared before the exits go out, so the shared lists no longer
  // hold the collider by then. In the graveyard it becomes null, which keeps the other colliders'
  // indices.
  std::erase_if(touching_, [&](const Touch& t) { return t.self == &c || t.other == &c; });
  for (auto& e : graveyard_)
    std::replace(e->colliders.begin(), e->colliders.end(), &c, static_cast<Collider*>(nullptr));
  for (const Touch& t : ending) DeliverExitNow(t);
  c.system_ = nullptr;
}

void PhysicsSystem::Forget(Rigidbody& rb) {
  Unregister(rb);
  for (Collider* c : std::vector<Collider*>(colliders_)) {
    if (c->rigidbody_ == &rb && !c->isDestroyed()) {
      // Cleared first, so that Resolve does not take its early return and gives the collider the
      // next body above, or a static group if there is none.
      c->rigidbody_ = nullptr;
      Resolve(*c);
    } else if (c->rigidbody_ == &rb) {
      c->rigidbody_ = nullptr;
    }
  }
  for (WheelCollider* w : rb.gameObject().GetComponentsInChildren<WheelCollider>(true)) {
    if (w->rigidbody_ != &rb) continue;
    w->rigidbody_ = w->registered_ ? w->gameObject().GetComponentInParent<Rigidbody>() : nullptr;
    if (w->rigidbody_ && w->rigidbody_->group_) {
      w->rigidbody_->group_->vehicleDirty = true;
      dirty_ = true;
    }
  }
  // The pairs belong to the colliders and stay listed; only the pointers to the dying body are
  // taken out.
  for (Touch& t : touching_) {
    if (t.selfBody == &rb) t.selfBody = nullptr;
    if (t.otherBody == &rb) t.otherBody = nullptr;
  }
  for (auto& e : graveyard_) {
    if (e->rigidbody == &rb) e->rigidbody = nullptr;
  }
  rb.system_ = nullptr;
}

// Gives the main body only, not the trigger part, and an invalid id while nothing has been built.
phys::BodyId PhysicsSystem::BodyOf(const Rigidbody& rb) const {
  return rb.group_ && rb.group_->main ? rb.group_->main->id : phys::BodyId{};
}

void PhysicsSystem::ApplyKinematic(Rigidbody& rb) {
  Group* g = rb.group_;
  // Without a body there is nothing to switch: Rebuild reads isKinematic when it makes one.
  if (!g || !g->main) return;
  g->applied.isKinematic = rb.isKinematic;
  world_.SetKinematic(g->main->id, rb.isKinematic);
  // BuildVehicle puts off its work while the body is kinematic and leaves vehicleDirty set; this
  // is where that work is taken up.
  if (!rb.isKinematic && g->vehicleDirty) BuildVehicle(*g);
}

void PhysicsSystem::SetLayerCollision(int layerA, int layerB, bool collide) {
  world_.SetLayerCollision(static_cast<uint32_t>(layerA), static_cast<uint32_t>(layerB), collide);
}

bool PhysicsSystem::LayersCollide(int layerA, int layerB) const {
  return world_.LayersCollide(static_cast<uint32_t>(layerA), static_cast<uint32_t>(layerB));
}

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsSystem::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore) {
  // Must come before BodyOf, since an ignored body that is still waiting to be built has no valid
  // id to filter by.
  EnsureBuilt();
  phys::QueryFilter filter{layerMask, hitTriggers, ignore ? BodyOf(*ignore) : phys::BodyId{}};
  const std::optional<phys::RayHit> hit = world_.RayCast(origin, direction, maxDistance, filter);
  if (!hit) return std::nullopt;
  if (std::optional<RaycastHit> out = ToHit(*hit)) return out;
  // The nearest was a Rigidbody's inert placeholder: look further along.
  for (const RaycastHit& h : RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers, ignore)) return h;
  return std::nullopt;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                  uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore) {
  EnsureBuilt();
  phys::QueryFilter filter{layerMask, hitTriggers, ignore ? BodyOf(*ignore) : phys::BodyId{}};
  std::vector<RaycastHit> out;
  for (const phys::RayHit& h : world_.RayCastAll(origin, direction, maxDistance, filter)) {
    if (std::optional<RaycastHit> hit = ToHit(h)) out.push_back(*hit);
  }
  return out;
}

}  // namespace kv
