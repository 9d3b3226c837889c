// Private to the physics module: the state behind kv::phys::World. Bodies,
// vehicles and springs live in generational slot maps; Bullet objects keep a
// pointer to their BodyRecord in their user pointer.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/slot_map.h"
#include "platform/physics/vehicle_raycaster.h"

namespace kv::phys {

struct ColliderRecord {
  ShapeType type = ShapeType::Box;
  btTransform local = btTransform::getIdentity();  // relative to the body origin
  float volume = 0.0f;                             // in cubic metres, spreads the mass
  float friction = 0.6f;
  float restitution = 0.0f;
};

struct BodyRecord {
  BodyId id;
  uint32_t serial = 0;  // creation order, never reused: sorts contact events
  BodyType type = BodyType::Dynamic;
  bool isTrigger = false;
  bool enabled = true;
  bool inWorld = false;
  bool useGravity = true;
  bool autoCentreOfMass = true;
  std::array<bool, 3> freezeRotation{false, false, false};
  uint32_t layer = 0;
  uint64_t userId = 0;
  void* userData = nullptr;
  BodyId partOf;  // never paired with this body
  float mass = 1.0f;
  float linearDrag = 0.0f;
  float angularDrag = 0.0f;
  int vehicleCount = 0;        // vehicles that use this body as their chassis
  btVector3 centreOfMass{0, 0, 0};    // body-local, as in use
  btVector3 customCentreOfMass{0, 0, 0};  // body-local, used when autoCentreOfMass is false
  btVector3 localInertia{0, 0, 0};    // diagonal, about the centre of mass, at `mass`
  btVector3 preStepVelocity{0, 0, 0}; // linear velocity when the step began
  std::vector<ColliderRecord> colliders;
  // Destruction order matters: body, then compound, then shapes, then the tree and mesh data.
  std::vector<float> meshVertices;
  std::vector<int> meshIndices;
  std::shared_ptr<const void> meshOwner;  // the collider's own arrays, read in place when kept (then the two above are empty)
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btOptimizedBvh> cachedTree;  // a mesh's tree read from the shape cache (its shape does not own it)
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* root = nullptr;  // compound, or the only shape when it sits at the centre of mass
  std::unique_ptr<btRigidBody> body;

  bool IsMesh() const { return !colliders.empty() && colliders[0].type == ShapeType::Mesh; }
  bool IsDynamic() const { return type == BodyType::Dynamic; }
  // Body-origin pose from Bullet's centre-of-mass transform.
  btTransform OriginTransform() const;
};

struct WheelControl {
  float motorTorque = 0.0f;  // in newton metres
  float brakeTorque = 0.0f;  // in newton metres
  float steerDegrees = 0.0f;
};

struct VehicleRecord {
  VehicleId id;
  BodyId chassis;
  bool inWorld = false;
  float stabiliserStiffness = 0.0f;
  float stabiliserDamping = 0.0f;
  float leanDegrees = 0.0f;
  std::vector<WheelDesc> wheels;
  std::vector<WheelControl> controls;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

struct SpringRecord {
  JointId id;
  SpringDesc desc;
};

// Broadphase filter: the layer matrix plus pairs that can never matter
// (static with static, trigger with trigger, kinematic with solid non-dynamic).
struct PairFilter : public btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

BodyRecord* RecordOf(const btCollisionObject* object);

struct World::Impl {
  explicit Impl(const WorldSettings& worldSettings);
  ~Impl();

  // Aborts with a message when the world is changed from inside Step().
  void Guard(const char* call) const;
  BodyRecord* Get(BodyId id) const { return bodies.Get(id); }
  BodyRecord* GetDynamic(BodyId id) const;  // dynamic and in the world

  void AddToWorld(BodyRecord& r);
  void RemoveFromWorld(BodyRecord& r);
  // Re-inserts the body so that Bullet picks up new flags, layer or shape.
  void Reinsert(BodyRecord& r);
  void ApplyGravity(BodyRecord& r);
  void SetOriginTransform(BodyRecord& r, const btTransform& origin, bool teleport);
  // Drops the body's collision algorithms and contact points; with
  // `touchingOnly`, only those of pairs that hold contact points.
  void DropContactCache(BodyRecord& r, bool touchingOnly);

  // physics_shapes.cpp
  bool BuildColliders(BodyRecord& r, const BodyDesc& desc);
  // Centre of mass, root shape and inertia from the colliders; keeps the pose.
  void UpdateMassProperties(BodyRecord& r);

  // physics_vehicles.cpp / physics_joints.cpp, run by Step() before Bullet.
  void PrepareVehicles(float dt);
  void ApplySprings();
  void RemoveVehiclesOf(BodyId chassis);
  void RemoveSpringsOf(BodyId body);
  // Vehicles run only while their chassis is enabled and dynamic.
  void SyncVehicles(BodyId chassis);

  WorldSettings settings;
  std::array<uint32_t, kMaxLayers> layerMasks{};
  bool stepping = false;
  float lastDt = 0.01f;
  uint32_t nextSerial = 1;

  PairFilter filter;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  SlotMap<BodyRecord, BodyId> bodies;
  SlotMap<VehicleRecord, VehicleId> vehicles;
  SlotMap<SpringRecord, JointId> springs;
  ContactTracker contacts;
  std::vector<ContactEvent> events;
};

}  // namespace kv::phys
