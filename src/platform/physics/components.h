// Physics on scene objects: Rigidbody, the colliders and WheelCollider.
// They hold settings and a little state; the PhysicsSystem service builds
// their bodies in kv::phys::World, steps it and copies the results back.
//
// Units are SI: metres (= world units), kilograms, seconds, newtons; angular
// speeds in radians per second; angles of steering and lean in degrees.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_types.h"

namespace kv {

class PhysicsSystem;
class Rigidbody;
namespace physics_detail {
struct Group;
struct BodyEntry;
}  // namespace physics_detail

// How Rigidbody::AddForce and friends read their vector.
enum class ForceMode {
  kForce,           // newtons (newton metres for torques), over the next fixed step
  kAcceleration,    // m/s² (rad/s²), over the next fixed step, mass ignored
  kImpulse,         // newton seconds (newton metre seconds), at once
  kVelocityChange,  // m/s (rad/s), at once, mass ignored
};

struct RaycastHit {
  Vec3 point{0};                   // world position of the hit, in metres
  Vec3 normal{0};                  // unit surface normal, world space
  float distance = 0;              // from the ray origin, in metres
  Collider* collider = nullptr;    // the collider hit
  Rigidbody* rigidbody = nullptr;  // the body carrying it, null for static colliders
  int triangleIndex = -1;          // triangle of a mesh collider, -1 for other shapes
};

struct WheelHit {
  Vec3 point{0};                 // ground contact, world space, in metres
  Vec3 normal{0};                // unit ground normal, world space
  float forwardSlip = 0;         // share of traction lost, -1..1 (+ spinning, - locked), unitless
  float sidewaysSlip = 0;        // sideways speed of the contact patch, + to the right, in m/s
  Collider* collider = nullptr;  // what the wheel stands on
  float compression = 0;         // suspension shortening from its no-load length, in metres
};

// ---------------------------------------------------------------- colliders

// The shape part of a body. A collider belongs to the nearest Rigidbody on
// its object or above it; without one it is a static body of its own.
class Collider : public Component {
  KV_COMPONENT(Collider)
 public:
  bool isTrigger = false;  // reports overlaps only, no contact response
  Vec3 center{0};          // offset of the shape in the object's local space, in metres
  float friction = 0.6f;   // friction coefficient, unitless (a contact uses the average of both)
  float bounciness = 0;    // restitution 0..1, unitless (a contact uses the average of both)

  // The Rigidbody this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // What the physics system builds from a collider: its shape in the
  // object's frame at `scale` (the object's lossy scale). False: no shape yet.
  virtual bool Describe(phys::ColliderDesc& out, const Vec3& scale) const = 0;
  // Numbers that change when the shape must be rebuilt (sizes, mesh version).
  virtual Vec4 ShapeSignature() const = 0;

 protected:
  template <class T>
  static void ReflectCollider(Fields<T>& f) {
    f.Add("isTrigger", &Collider::isTrigger);
    f.Add("center", &Collider::center);
    f.Add("friction", &Collider::friction);
    f.Add("bounciness", &Collider::bounciness);
  }

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;            // the system that knows it
  bool registered_ = false;                    // enabled and taking part
  Rigidbody* rigidbody_ = nullptr;             // resolved when registered
  physics_detail::Group* group_ = nullptr;     // the static group of a collider without a body
  physics_detail::BodyEntry* body_ = nullptr;  // the body it is part of, once built
  int index_ = -1;                             // its collider index in that body
  Vec4 builtShape_{0};                         // ShapeSignature() when built
  uint64_t checkedStamp_ = 0;                  // the transform's world stamp when its scale was last compared
  Vec3 builtScale_{1};                         // lossy scale when built
  Vec3 builtCenter_{0};                        // center when built
  bool builtTrigger_ = false;                  // isTrigger when built
  float builtFriction_ = 0.6f;                 // friction when built or last pushed
  float builtBounciness_ = 0;                  // bounciness when built or last pushed
};

class BoxCollider : public Collider {
  KV_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};  // full edge lengths in the object's local space, in metres
  static void Reflect(Fields<BoxCollider>& f);
  bool Describe(phys::ColliderDesc& out, const Vec3& scale) const override;
  Vec4 ShapeSignature() const override { return Vec4(size, 0); }
};

class SphereCollider : public Collider {
  KV_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;  // in metres, scaled by the largest axis of the object's scale
  static void Reflect(Fields<SphereCollider>& f);
  bool Describe(phys::ColliderDesc& out, const Vec3& scale) const override;
  Vec4 ShapeSignature() const override { return Vec4(radius, 0, 0, 0); }
};

// A capsule along the object's local y axis.
class CapsuleCollider : public Collider {
  KV_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;  // in metres, scaled by the larger of the x and z scales
  float height = 2.0f;  // total height with both caps, in metres, scaled by the y scale
  static void Reflect(Fields<CapsuleCollider>& f);
  bool Describe(phys::ColliderDesc& out, const Vec3& scale) const override;
  Vec4 ShapeSignature() const override { return Vec4(radius, height, 0, 0); }
};

// A static triangle mesh in the object's local space. Give it its triangles
// before its first fixed step (from a sibling's Awake, say); giving it new
// ones later rebuilds the body. It cannot belong to a Rigidbody.
class MeshCollider : public Collider {
  KV_COMPONENT(MeshCollider)
 public:
  static void Reflect(Fields<MeshCollider>& f);
  void SetMesh(std::vector<Vec3> positions, std::vector<uint32_t> indices);
  const std::vector<Vec3>& positions() const { return mesh_->positions; }
  const std::vector<uint32_t>& indices() const { return mesh_->indices; }
  bool Describe(phys::ColliderDesc& out, const Vec3& scale) const override;
  Vec4 ShapeSignature() const override { return Vec4(static_cast<float>(version_), 0, 0, 0); }

 private:
  struct Arrays {
    std::vector<Vec3> positions;  // in metres, object-local
    std::vector<uint32_t> indices;
  };
  // Shared with the body built from it (which reads it in place), and
  // replaced whole by SetMesh, so a body never sees arrays change under it.
  std::shared_ptr<const Arrays> mesh_ = std::make_shared<const Arrays>();
  mutable std::vector<Vec3> scaled_;  // positions at the built scale, alive while the body is built
  uint32_t version_ = 0;
};

// ---------------------------------------------------------------- bodies

// A moving body: the colliders on its object and below it (down to the next
// Rigidbody) make one compound body; its WheelColliders make one raycast
// vehicle. Setting fields takes effect at the next fixed step.
class Rigidbody : public Component {
  KV_COMPONENT(Rigidbody)
 public:
  float mass = 1.0f;                  // in kilograms
  float drag = 0.0f;                  // linear drag, v *= 1/(1 + drag*dt) every step, in 1/s
  float angularDrag = 0.05f;          // angular drag, in 1/s
  bool useGravity = true;             // the world's gravity acts on it
  bool isKinematic = false;           // moved by the game (MovePosition, transform), pushes others
  bool overrideCenterOfMass = false;  // use centerOfMass instead of the one from the colliders
  Vec3 centerOfMass{0};               // body-local, in metres (with overrideCenterOfMass)
  bool freezeRotationX = false;       // no rotation about the world x axis
  bool freezeRotationY = false;       // no rotation about the world y axis
  bool freezeRotationZ = false;       // no rotation about the world z axis
  // Two-wheelers: a torque about the body's forward axis that holds its up
  // axis at the lean angle (SetLeanAngle). 0 turns it off.
  float stabiliserStiffness = 0.0f;  // in newton metres per radian of lean error
  float stabiliserDamping = 0.0f;    // in newton metre seconds per radian

  static void Reflect(Fields<Rigidbody>& f);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Velocity of the centre of mass, in m/s.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // in rad/s, world axes
  void SetAngularVelocity(const Vec3& w);
  // Velocity of a world point carried by the body, in m/s.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::kForce);
  // The force in the body's own axes.
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::kForce);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::kForce);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce);
  void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce);

  // Switches between kinematic and dynamic now (isKinematic follows). A body
  // turned kinematic stops; turned dynamic it starts from rest.
  void SetKinematic(bool kinematic);
  // Kinematic: moves there over the next step, pushing what is in the way.
  // Dynamic: teleports there at the next step.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  Vec3 worldCenterOfMass() const;  // in metres

  // Target of the stabiliser, positive leans right, in degrees.
  void SetLeanAngle(float degrees) { leanAngle_ = degrees; }
  float leanAngle() const { return leanAngle_; }
  bool IsSleeping() const;
  void WakeUp();

 private:
  friend class PhysicsSystem;
  PhysicsSystem* Live() const;  // the system, with this body built, or null
  PhysicsSystem* system_ = nullptr;
  bool registered_ = false;
  physics_detail::Group* group_ = nullptr;
  float leanAngle_ = 0.0f;          // in degrees
  Vec3 pendingVelocity_{0};         // set before the body exists, in m/s
  Vec3 pendingAngularVelocity_{0};  // in rad/s
  bool hasMoveTarget_ = false;
  bool hasRotationTarget_ = false;
  Vec3 moveTarget_{0};
  Quat rotationTarget_{1, 0, 0, 0};
};

// One suspended wheel of its Rigidbody's raycast vehicle. Put it on a child
// of the Rigidbody's object: the child's position is the top of the
// suspension; the wheel hangs along the body's down axis.
class WheelCollider : public Component {
  KV_COMPONENT(WheelCollider)
 public:
  float radius = 0.3f;                  // in metres
  float suspensionDistance = 0.25f;     // suspension length with no load, in metres
  float suspensionSpring = 12000.0f;    // spring rate, in newtons per metre
  float suspensionDamper = 900.0f;      // damping, in newton seconds per metre
  float forwardFriction = 1.5f;         // tyre grip, like a friction coefficient, unitless
  float rollInfluence = 0.1f;           // 0..1 share of side forces that roll the body, unitless
  float maxSuspensionForce = 20000.0f;  // cap on the spring force, in newtons
  Vec3 center{0};                       // offset of the suspension top in the object's space, in metres
  bool steers = false;                  // a steering wheel (controllers steer these)
  bool drives = false;                  // a driven wheel (controllers put the motor on these)

  // Controls, read at every fixed step.
  float motorTorque = 0;  // in newton metres, negative drives backwards
  float brakeTorque = 0;  // in newton metres; a braking wheel gets no motor torque
  float steerAngle = 0;   // in degrees, positive turns right

  static void Reflect(Fields<WheelCollider>& f);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isGrounded() const { return grounded_; }
  // The ground under the wheel after the last step; false when airborne.
  bool GetGroundHit(WheelHit& hit) const;
  float rpm() const { return rpm_; }  // revolutions per minute, positive rolling forward
  // Wheel centre and orientation (spin and steering included) for drawing.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  Rigidbody* attachedRigidbody() const;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;
  bool registered_ = false;
  Rigidbody* rigidbody_ = nullptr;
  bool grounded_ = false;
  float rpm_ = 0;
  WheelHit hit_;
  Vec3 posePosition_{0};
  Quat poseRotation_{1, 0, 0, 0};
  bool hasPose_ = false;
};

}  // namespace kv
