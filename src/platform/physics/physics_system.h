// The physics service: turns Rigidbody, Collider and WheelCollider
// components into bodies of one kv::phys::World and runs it in the fixed
// step. Game code finds it with world().service<kv::PhysicsSystem>().
//
// One fixed step (FixedStep, after every FixedUpdate):
//   1. colliders marked for destruction leave the world; bodies of new,
//      changed or re-parented components are built;
//   2. settings, layers, moved transforms, kinematic targets and wheel
//      controls are pushed into the world;
//   3. exactly one phys::World::Step(dt);
//   4. dynamic bodies' poses are written to their transforms, wheel states
//      read back;
//   5. the step's contacts are queued on the kv::World in the step's stable
//      order, each side to its collider's object and also, when different,
//      to its rigidbody's object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/contact.h"
#include "platform/core/subsystem.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_world.h"

namespace kv {

class World;

class PhysicsSystem : public Subsystem {
 public:
  explicit PhysicsSystem(const phys::WorldSettings& settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void FixedStep(World& world, double dt) override;

  // The nearest hit within maxDistance metres along `direction` (any length),
  // on the layers of `layerMask`, past the solid part of `ignore` if given.
  // Bodies are where the last fixed step left them (new ones are built first).
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    uint32_t layerMask = ~0u, bool hitTriggers = false,
                                    const Rigidbody* ignore = nullptr);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     uint32_t layerMask = ~0u, bool hitTriggers = false,
                                     const Rigidbody* ignore = nullptr);

  // FNV-1a over every body's pose and velocity (see phys::World::HashState).
  uint64_t HashState() const { return world_.HashState(); }
  // Object layers 0..31 are the collision layers; all pairs collide by default.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;
  void SetGravity(const Vec3& gravity) { world_.SetGravity(gravity); }  // in m/s²
  Vec3 gravity() const { return world_.Gravity(); }
  int bodyCount() const { return world_.BodyCount(); }
  // The world underneath, for engine code; keep game code on the components.
  phys::World& physicsWorld() { return world_; }

  // ---- for the components ----
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Forget(Collider& c);  // destroyed: exits now, no pointer kept
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void Forget(Rigidbody& rb);
  void Register(WheelCollider& w);
  void Unregister(WheelCollider& w);
  // Builds whatever is waiting to be built; cheap when nothing is.
  void EnsureBuilt();
  phys::BodyId BodyOf(const Rigidbody& rb) const;
  void ApplyKinematic(Rigidbody& rb);

 private:
  using Group = physics_detail::Group;
  using BodyEntry = physics_detail::BodyEntry;

  // A pair that touched in the last step, seen from `self`.
  struct Touch {
    Collider* self = nullptr;
    Collider* other = nullptr;
    Rigidbody* selfBody = nullptr;
    Rigidbody* otherBody = nullptr;
    bool trigger = false;
  };
  // A side of an event resolved to components.
  struct Side {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    const void* identity = nullptr;  // the rigidbody, or the static collider
    bool oldRebuilt = false;         // a body replaced by a rebuild since the last step
    bool fresh = false;              // a body built since the last step
  };

  // physics_system_build.cpp
  Group* NewGroup(Rigidbody* rb, Collider* staticCollider);
  void DropGroup(Group* g);
  void MarkDirty(Group* g);
  Group* GroupFor(Collider& c);
  void Resolve(Collider& c);
  void Rebuild(Group& g);
  void RemoveBodies(Group& g, bool rebuilt);
  BodyEntry* BuildBody(Group& g, const std::vector<Collider*>& members, phys::BodyType type, bool trigger,
                       bool placeholder);
  void BuildVehicle(Group& g);
  std::vector<Collider*> MembersOf(const Rigidbody& rb) const;
  std::vector<WheelCollider*> WheelsOf(const Rigidbody& rb) const;

  // physics_system.cpp
  void ScanWorld(World& world);
  void DropDestroyed();
  void CheckShapes();
  void PushState();
  void PullState();

  // physics_system_contacts.cpp
  Side Lookup(phys::BodyId id, int collider) const;
  void QueueContacts(World& world, const std::vector<phys::ContactEvent>& events);
  void DeliverExitNow(const Touch& t);
  std::optional<RaycastHit> ToHit(const phys::RayHit& h) const;

  phys::World world_;
  World* kvWorld_ = nullptr;
  bool scanned_ = false;
  bool dirty_ = false;                                 // a group waits to be (re)built
  std::vector<std::unique_ptr<Group>> groups_;         // creation order
  std::vector<BodyEntry*> bySlot_;                     // live entries by body slot index
  std::vector<std::unique_ptr<BodyEntry>> graveyard_;  // removed since the last step, for its exits
  std::vector<Collider*> colliders_;                   // registered, registration order
  std::vector<Touch> touching_;
};

}  // namespace kv
