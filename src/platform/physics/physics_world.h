// The physics world: rigid bodies, triggers, queries, springs and raycast
// vehicles. One Step(dt) is one fixed simulation step; contact events of
// that step come back as a sorted list once it has finished, so no game
// code ever runs inside the solver. The contact state of a step is the one
// the solver worked with, found from the poses at the start of the step.
//
// Handles stay valid until their body is removed; calls with a stale or
// invalid handle do nothing and getters return zero values.
// Every call that changes the world aborts with a message when made while
// Step() is running.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.h"
#include "platform/physics/vehicle_types.h"

namespace kv::phys {

class World {
 public:
  explicit World(const WorldSettings& settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- Stepping -----------------------------------------------------------
  // Advances by exactly one step of dt seconds and returns the contact
  // events of that step (also available through Events() until the next step).
  const std::vector<ContactEvent>& Step(float dt);
  const std::vector<ContactEvent>& Events() const;
  // FNV-1a over every body's pose and velocity bits, in handle order.
  uint64_t HashState() const;

  void SetGravity(const Vec3& gravity);  // in m/s²
  Vec3 Gravity() const;

  // --- Layers ---------------------------------------------------------------
  // Symmetric: SetLayerCollision(a, b, x) also sets (b, a). All pairs collide
  // by default. Rays, triggers and wheels obey the matrix too.
  void SetLayerCollision(uint32_t layerA, uint32_t layerB, bool collide);
  bool LayersCollide(uint32_t layerA, uint32_t layerB) const;
  // Bit mask of the layers that `layer` collides with.
  uint32_t LayerMask(uint32_t layer) const;

  // --- Bodies ---------------------------------------------------------------
  // Returns an invalid id (and logs why) when the description cannot be built.
  BodyId AddBody(const BodyDesc& desc);
  // Also removes the body's springs and any vehicle built on it. Pairs it
  // was part of get their exit events after the next Step().
  void RemoveBody(BodyId id);
  bool IsValid(BodyId id) const;
  int BodyCount() const;

  // A disabled body stays allocated but leaves the simulation and every query.
  void SetEnabled(BodyId id, bool enabled);
  bool IsEnabled(BodyId id) const;

  BodyType Type(BodyId id) const;
  // Switches a movable body between kinematic and dynamic. Static bodies
  // stay static. A body turned kinematic stops; turned dynamic it starts
  // from rest.
  void SetKinematic(BodyId id, bool kinematic);
  bool IsTrigger(BodyId id) const;

  void SetLayer(BodyId id, uint32_t layer);
  uint32_t Layer(BodyId id) const;
  uint64_t UserId(BodyId id) const;
  void* UserData(BodyId id) const;
  void SetUserData(BodyId id, uint64_t userId, void* userData);

  // Pose of the body origin (not of the centre of mass).
  Vec3 Position(BodyId id) const;
  Quat Rotation(BodyId id) const;
  // Teleports: no sweep, no contact smear, velocity kept. A nudge (within
  // 5 cm and 5 degrees of the last pose) keeps the body's contact points,
  // which the next step refreshes against the new pose.
  void SetPose(BodyId id, const Vec3& position, const Quat& rotation);
  // Kinematic bodies: reach this pose at the end of the next step, pushing
  // dynamic bodies on the way. Dynamic and static bodies are teleported.
  void MoveKinematic(BodyId id, const Vec3& position, const Quat& rotation);

  float Mass(BodyId id) const;  // in kilograms
  void SetMass(BodyId id, float mass);
  Vec3 CentreOfMass(BodyId id) const;  // body-local, in metres
  void SetCentreOfMass(BodyId id, const Vec3& local);
  void ResetCentreOfMass(BodyId id);  // back to the one from the collider volumes
  Vec3 WorldCentreOfMass(BodyId id) const;

  Vec3 LinearVelocity(BodyId id) const;   // of the centre of mass, in m/s
  Vec3 AngularVelocity(BodyId id) const;  // in rad/s
  // Velocity of a world point carried by the body, in m/s.
  Vec3 PointVelocity(BodyId id, const Vec3& worldPoint) const;
  // Dynamic bodies only: kinematic ones get their velocity from MoveKinematic.
  void SetLinearVelocity(BodyId id, const Vec3& velocity);
  void SetAngularVelocity(BodyId id, const Vec3& velocity);

  void SetDrag(BodyId id, float linearDrag, float angularDrag);  // in 1/s
  float LinearDrag(BodyId id) const;
  float AngularDrag(BodyId id) const;
  void SetUseGravity(BodyId id, bool useGravity);
  bool UsesGravity(BodyId id) const;
  // Locks rotation about the world axes.
  void SetFreezeRotation(BodyId id, bool x, bool y, bool z);
  void SetFriction(BodyId id, int collider, float friction);
  void SetRestitution(BodyId id, int collider, float restitution);

  // Forces act on dynamic bodies only and wake them.
  void AddForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);

  void WakeUp(BodyId id);
  bool IsSleeping(BodyId id) const;

  // --- Queries --------------------------------------------------------------
  // `direction` need not be unit length; hits are within maxDistance metres.
  std::optional<RayHit> RayCast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                const QueryFilter& filter = {}) const;
  // Every hit along the ray, nearest first.
  std::vector<RayHit> RayCastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 const QueryFilter& filter = {}) const;
  // Sweeps a sphere of `radius` metres; the first body it would touch.
  std::optional<RayHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                   float maxDistance, const QueryFilter& filter = {}) const;

  // --- Springs --------------------------------------------------------------
  JointId AddSpring(const SpringDesc& desc);
  void RemoveSpring(JointId id);
  bool IsValid(JointId id) const;
  // Current distance between the two anchors, in metres.
  float SpringLength(JointId id) const;

  // --- Vehicles -------------------------------------------------------------
  VehicleId AddVehicle(const VehicleDesc& desc);
  void RemoveVehicle(VehicleId id);
  bool IsValid(VehicleId id) const;
  int WheelCount(VehicleId id) const;
  // Spreads motor, brake and steering over the wheels by their flags.
  void SetVehicleInput(VehicleId id, const VehicleInput& input);
  void SetWheelMotorTorque(VehicleId id, int wheel, float newtonMetres);
  // A braking wheel gets no motor torque.
  void SetWheelBrakeTorque(VehicleId id, int wheel, float newtonMetres);
  void SetWheelSteerAngle(VehicleId id, int wheel, float degrees);
  void SetLeanAngle(VehicleId id, float degrees);
  WheelState Wheel(VehicleId id, int wheel) const;
  // Chassis speed along its forward axis, in m/s.
  float ForwardSpeed(VehicleId id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::phys
