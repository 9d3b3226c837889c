// Private to the physics module: what the PhysicsSystem keeps per body.
// A group is one Rigidbody (its solid compound, its trigger part and its
// vehicle) or one static collider.
#pragma once

#include <memory>
#include <vector>

#include "platform/physics/components.h"
#include "platform/physics/physics_types.h"

namespace kv::physics_detail {

struct BodyEntry {
  phys::BodyId id;
  Group* group = nullptr;
  std::vector<Collider*> colliders;  // by collider index; null where none (placeholder) or forgotten
  Rigidbody* rigidbody = nullptr;    // null for a static collider; nulled once forgotten
  const void* identity = nullptr;    // the rigidbody or the static collider, kept for matching
  Transform* origin = nullptr;       // whose pose is the body origin
  bool trigger = false;              // a trigger body
  bool follower = false;             // a Rigidbody's trigger part, carried along with it
  bool fresh = true;                 // built since the last step
  bool rebuilt = false;              // removed to be built again (in the graveyard)
  int layer = 0;
  Vec3 syncedPosition{0};  // the origin transform's pose as last pushed or written
  Quat syncedRotation{1, 0, 0, 0};
  uint64_t syncedStamp = 0;  // the origin's world stamp when a static body's pose was last checked
};

// The Rigidbody settings last given to the world.
struct AppliedSettings {
  float mass = 0;
  float drag = 0;
  float angularDrag = 0;
  bool useGravity = true;
  bool isKinematic = false;
  bool overrideCenterOfMass = false;
  Vec3 centerOfMass{0};
  bool freeze[3] = {false, false, false};
  float stabiliserStiffness = 0;
  float stabiliserDamping = 0;
};

struct Group {
  Rigidbody* rigidbody = nullptr;      // a Rigidbody group, or
  Collider* staticCollider = nullptr;  // a static collider's group
  std::unique_ptr<BodyEntry> main;
  std::unique_ptr<BodyEntry> trigger;  // a Rigidbody's trigger colliders, when it also has solid ones
  phys::VehicleId vehicle;
  std::vector<WheelCollider*> wheels;  // by wheel index; null once unregistered
  AppliedSettings applied;
  bool dirty = true;          // bodies to be (re)built
  bool vehicleDirty = false;  // vehicle to be (re)built
};

}  // namespace kv::physics_detail
