// Plain data of the physics world: handles, body and collider descriptions,
// query results and contact events. Units are SI throughout: metres,
// kilograms, seconds, newtons; angular speeds in radians per second.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kv::phys {

inline constexpr int kMaxLayers = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Small generational handle: a removed body's handle never aliases a new one.
struct BodyId {
  uint32_t index = std::numeric_limits<uint32_t>::max();
  uint32_t generation = 0;
  bool IsValid() const { return index != std::numeric_limits<uint32_t>::max(); }
  bool operator==(const BodyId&) const = default;
};

struct VehicleId {
  uint32_t index = std::numeric_limits<uint32_t>::max();
  uint32_t generation = 0;
  bool IsValid() const { return index != std::numeric_limits<uint32_t>::max(); }
  bool operator==(const VehicleId&) const = default;
};

struct JointId {
  uint32_t index = std::numeric_limits<uint32_t>::max();
  uint32_t generation = 0;
  bool IsValid() const { return index != std::numeric_limits<uint32_t>::max(); }
  bool operator==(const JointId&) const = default;
};

// Static bodies never move; kinematic ones are moved by the game and push
// dynamic ones; dynamic ones are moved by the simulation.
enum class BodyType : uint8_t { Static, Kinematic, Dynamic };

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

// How AddForce and friends interpret their vector.
enum class ForceMode : uint8_t {
  Force,           // newtons (newton metres for torque), applied over the next step
  Acceleration,    // m/s² (rad/s² for torque), applied over the next step, mass ignored
  Impulse,         // newton seconds, applied at once
  VelocityChange,  // m/s (rad/s for torque), applied at once, mass ignored
};

// One shape of a body, placed relative to the body's origin.
struct ColliderDesc {
  ShapeType type = ShapeType::Box;     // which of the fields below apply
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box half size, in metres
  float radius = 0.5f;                 // sphere and capsule radius, in metres
  float height = 2.0f;                 // capsule total height along local y, caps included, in metres
  Vec3 position{0.0f};                 // offset from the body origin, in metres
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // rotation relative to the body, unitless quaternion
  float friction = 0.6f;               // friction coefficient, unitless (pairs use the average)
  float restitution = 0.0f;            // bounciness 0..1, unitless (pairs use the average)
  // Triangle mesh data, copied by AddBody; triangles are index triples.
  // Mesh colliders need a static or kinematic body and must be its only collider.
  std::span<const Vec3> meshVertices;   // vertex positions, in metres
  std::span<const uint32_t> meshIndices;  // three vertex indices per triangle, unitless
  // Optional: owns the two arrays above. A body whose mesh sits at its
  // origin then holds on to it and reads the triangles where they are
  // instead of copying them (a track's ground is megabytes).
  std::shared_ptr<const void> meshOwner;
};

struct BodyDesc {
  BodyType type = BodyType::Dynamic;  // static, kinematic or dynamic
  bool isTrigger = false;             // a non-solid sensor that only reports overlaps
  Vec3 position{0.0f};                // pose of the body origin, in metres
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // orientation, unitless quaternion
  float mass = 1.0f;                  // in kilograms (ignored by static and kinematic bodies)
  bool autoCentreOfMass = true;       // true: centre of mass from the collider volumes
  Vec3 centreOfMass{0.0f};            // used when autoCentreOfMass is false, body-local, in metres
  Vec3 linearVelocity{0.0f};          // initial velocity, in m/s
  Vec3 angularVelocity{0.0f};         // initial spin, in rad/s
  float linearDrag = 0.0f;            // v *= 1/(1 + drag*dt) every step, in 1/s
  float angularDrag = 0.05f;          // w *= 1/(1 + drag*dt) every step, in 1/s
  bool useGravity = true;             // false: the world's gravity does not act on it
  bool freezeRotationX = false;       // locks rotation about the world x axis
  bool freezeRotationY = false;       // locks rotation about the world y axis
  bool freezeRotationZ = false;       // locks rotation about the world z axis
  bool continuous = false;            // swept collision for fast small bodies
  uint32_t layer = 0;                 // collision layer 0..31
  uint64_t userId = 0;                // free for the caller, copied into events and hits
  void* userData = nullptr;           // free for the caller
  BodyId partOf;                      // a body of the same object: the two never touch (no pair forms)
  std::vector<ColliderDesc> colliders;  // at least one
};

// Which bodies a query sees.
struct QueryFilter {
  uint32_t layerMask = kAllLayers;  // bit n set: bodies on layer n are hit
  bool hitTriggers = false;         // true: trigger volumes are hit as well
  BodyId ignore;                    // one body to skip (e.g. the caster itself)
};

struct RayHit {
  BodyId body;
  uint64_t userId = 0;
  Vec3 point{0.0f};        // in metres, world space
  Vec3 normal{0.0f};       // unit surface normal, world space
  float distance = 0.0f;   // from the ray origin, in metres
  int colliderIndex = 0;   // which collider of the body was hit
  int triangleIndex = -1;  // triangle of a mesh collider, -1 for primitives
};

enum class ContactKind : uint8_t { Trigger, Collision };
enum class ContactPhase : uint8_t { Enter, Stay, Exit };

struct ContactPoint {
  Vec3 point{0.0f};       // midway between the two surfaces, in metres
  Vec3 normal{0.0f};      // unit, points from the other body towards this one
  Vec3 impulse{0.0f};     // impulse this body received, in newton seconds
  float separation = 0;   // signed gap, negative when overlapping, in metres
};

inline constexpr int kMaxContactPoints = 4;

// One side of a touching pair: `self` is the body receiving the event.
struct ContactEvent {
  ContactKind kind = ContactKind::Collision;
  ContactPhase phase = ContactPhase::Enter;
  BodyId self;
  BodyId other;
  uint64_t selfUserId = 0;
  uint64_t otherUserId = 0;
  int selfCollider = 0;   // collider index on self of the first touching point
  int otherCollider = 0;  // collider index on other of the first touching point
  Vec3 relativeVelocity{0.0f};  // self minus other at the start of the step, in m/s
  Vec3 totalImpulse{0.0f};      // sum over all points this step, in newton seconds
  int pointCount = 0;           // 0 for triggers and exits
  std::array<ContactPoint, kMaxContactPoints> points{};
};

// A spring between two bodies, or between a body and a fixed world point.
// No force while the anchors are between minDistance and maxDistance.
struct SpringDesc {
  BodyId bodyA;                // the body pulled, required
  BodyId bodyB;                // invalid: anchorB is a world point
  Vec3 anchorA{0.0f};          // body-local on A, in metres
  Vec3 anchorB{0.0f};          // body-local on B, or world point, in metres
  float spring = 100.0f;       // stiffness, in newtons per metre
  float damper = 10.0f;        // damping along the spring, in newton seconds per metre
  float minDistance = 0.0f;    // in metres
  float maxDistance = 0.0f;    // in metres
};

struct WorldSettings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};  // in m/s²
  int solverIterations = 10;         // constraint solver passes per step, count
  float sleepLinearSpeed = 0.1f;     // bodies slower than this may sleep, in m/s
  float sleepAngularSpeed = 0.1f;    // and spinning slower than this, in rad/s
  float contactOffset = 0.01f;       // solid pairs closer than this count as touching, in metres
  std::string shapeCacheDir;         // folder the trees of large mesh colliders are kept in between runs; empty = none
};

}  // namespace kv::phys
