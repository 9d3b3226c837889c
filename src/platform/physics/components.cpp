// Colliders and wheels: their fields, their shapes and their hand-over to
// the PhysicsSystem when they are switched on, off or destroyed.
#include "platform/physics/components.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace kv {
namespace {

Vec3 Abs(const Vec3& v) { return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z)); }

}  // namespace

// ---------------------------------------------------------------- Collider

Rigidbody* Collider::attachedRigidbody() const {
  // While registered, the cached body is returned, the one resolved at registration. Otherwise the
  // hierarchy is searched on each call, so the answer follows the current parents.
  return registered_ ? rigidbody_ : gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
  // Without a PhysicsSystem service the collider stays unregistered, and the null checks on
  // system_ below turn the later callbacks into no-ops.
  if (PhysicsSystem* s = world().service<PhysicsSystem>()) s->Register(*this);
}

void Collider::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void Collider::OnDestroy() {
  if (system_) system_->Forget(*this);
}

void BoxCollider::Reflect(Fields<BoxCollider>& f) {
  ReflectCollider(f);
  f.Add("size", &BoxCollider::size);
}

bool BoxCollider::Describe(phys::ColliderDesc& out, const Vec3& scale) const {
  out.type = phys::ShapeType::Box;
  // Mirrored scales are negative, so their sign is dropped for the extents, and a flat side is
  // kept at 1 mm half thickness. Size (2, 1, 0) at scale (-1, 2, 1) gives half extents (1, 1,
  // 0.001).
  out.halfExtents = glm::max(0.5f * size * Abs(scale), Vec3(1e-3f));
  // The sign of the scale is kept here, so a mirrored object has its shape on the mirrored side.
  out.position = center * scale;
  return true;
}

void SphereCollider::Reflect(Fields<SphereCollider>& f) {
  ReflectCollider(f);
  f.Add("radius", &SphereCollider::radius).Range(0, 100000);
}

bool SphereCollider::Describe(phys::ColliderDesc& out, const Vec3& scale) const {
  const Vec3 s = Abs(scale);
  out.type = phys::ShapeType::Sphere;
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) becomes
  // 1.5.
  out.radius = std::max(radius * std::max({s.x, s.y, s.z}), 1e-3f);
  out.position = center * scale;
  return true;
}

void CapsuleCollider::Reflect(Fields<CapsuleCollider>& f) {
  ReflectCollider(f);
  f.Add("radius", &CapsuleCollider::radius).Range(0, 100000);
  f.Add("height", &CapsuleCollider::height);
}

bool CapsuleCollider::Describe(phys::ColliderDesc& out, const Vec3& scale) const {
  const Vec3 s = Abs(scale);
  out.type = phys::ShapeType::Capsule;
  out.radius = std::max(radius * std::max(s.x, s.z), 1e-3f);
  // The height includes both caps and so cannot drop below two radii. Radius 0.5 and height 2 at
  // scale (3, 1, 1) give radius 1.5 and height 3, which is a plain sphere.
  out.height = std::max(height * s.y, 2.0f * out.radius);
  out.position = center * scale;
  return true;
}

void MeshCollider::Reflect(Fields<MeshCollider>& f) { ReflectCollider(f); }

void MeshCollider::SetMesh(std::vector<Vec3> positions, std::vector<uint32_t> indices) {
  // A new array object is made instead of editing the old one, because a built body may still read
  // the old one through its shared pointer.
  mesh_ = std::make_shared<const Arrays>(Arrays{std::move(positions), std::move(indices)});
  scaled_.clear();
  ++version_;  // the physics system rebuilds the body at the next step
}

bool MeshCollider::Describe(phys::ColliderDesc& out, const Vec3& scale) const {
  const std::vector<Vec3>& positions = mesh_->positions;
  // Fewer than three indices make no triangle, so a mesh that was never set reports no shape.
  if (mesh_->indices.size() < 3) return false;
  out.type = phys::ShapeType::Mesh;
  out.position = Vec3(0);
  if (scale == Vec3(1) && center == Vec3(0)) {
    scaled_.clear();
    out.meshVertices = positions;
    // The untransformed mesh is handed over without a copy, and the shared owner keeps the arrays
    // alive for the body.
    out.meshOwner = mesh_;
  } else {
    scaled_.resize(positions.size());
    // The centre is baked into the vertices, which is why the position stays zero. Vertex x = 1
    // with centre x = 1 at scale 2 lands at 4.
    for (size_t i = 0; i < positions.size(); ++i) scaled_[i] = (positions[i] + center) * scale;
    out.meshVertices = scaled_;  // copied by the body
    out.meshOwner = nullptr;
  }
  out.meshIndices = mesh_->indices;
  return true;
}

KV_REGISTER_COMPONENT(BoxCollider)
KV_REGISTER_COMPONENT(SphereCollider)
KV_REGISTER_COMPONENT(CapsuleCollider)
KV_REGISTER_COMPONENT(MeshCollider)

// ---------------------------------------------------------------- WheelCollider

void WheelCollider::Reflect(Fields<WheelCollider>& f) {
  f.Add("radius", &WheelCollider::radius).Range(0.001, 100);
  f.Add("suspensionDistance", &WheelCollider::suspensionDistance);
  f.Add("suspensionSpring", &WheelCollider::suspensionSpring);
  f.Add("suspensionDamper", &WheelCollider::suspensionDamper);
  f.Add("forwardFriction", &WheelCollider::forwardFriction);
  f.Add("rollInfluence", &WheelCollider::rollInfluence);
  f.Add("maxSuspensionForce", &WheelCollider::maxSuspensionForce);
  f.Add("center", &WheelCollider::center);
  f.Add("steers", &WheelCollider::steers);
  f.Add("drives", &WheelCollider::drives);
}

void WheelCollider::OnEnable() {
  if (PhysicsSystem* s = world().service<PhysicsSystem>()) s->Register(*this);
}

void WheelCollider::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void WheelCollider::OnDestroy() {
  if (system_) system_->Unregister(*this);
  // Clearing the pointer makes any later OnDisable do nothing.
  system_ = nullptr;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  // In the air the caller's hit is left untouched, so the return value must be checked first.
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  if (hasPose_) {
    position = posePosition_;
    rotation = poseRotation_;
    return;
  }
  // Until a pose has been stored, the suspension top and the object's own rotation stand in,
  // without spin, steering or suspension travel.
  position = transform().TransformPoint(center);
  rotation = transform().rotation();
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  return registered_ ? rigidbody_ : gameObject().GetComponentInParent<Rigidbody>();
}

KV_REGISTER_COMPONENT(WheelCollider)

}  // namespace kv
