// A node of the transform hierarchy: local position, rotation and scale under
// an optional parent. World values are computed through the parents and
// cached until something on the way up changes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kv {

class GameObject;

enum class Space { kWorld, kSelf };

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local values, relative to the parent (in world units and degrees).
  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    cacheValid_ = false;
  }
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    cacheValid_ = false;
  }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    cacheValid_ = false;
  }
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& deg) {
    localRotation_ = math::FromEuler(deg);
    cacheValid_ = false;
  }

  // World values.
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& deg) { SetRotation(math::FromEuler(deg)); }
  // Product of the scales up the hierarchy (ignores skew).
  Vec3 lossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  Vec3 forward() const { return rotation() * math::kForward; }
  void SetForward(const Vec3& dir) { SetRotation(math::LookRotation(dir)); }

  // Turns so that forward points at the target, world up as the hint.
  void LookAt(const Vec3& target, const Vec3& upHint = math::kUp);
  void LookAt(const Transform& target, const Vec3& upHint = math::kUp) { LookAt(target.position(), upHint); }
  void Translate(const Vec3& delta, Space space = Space::kSelf);
  // Rotates by Euler angles in degrees.
  void Rotate(const Vec3& eulerDeg, Space space = Space::kSelf);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);

  Mat4 localToWorldMatrix() const;
  // A number that changes whenever the world pose or scale changes (a cheap
  // "did it move" test; never 0).
  uint64_t worldStamp() const { return Refresh().stamp_; }
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the
  // local values are kept. A null parent makes this a root.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a descendant by a slash-separated path of names ("Panel/Title").
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

 private:
  friend class World;
  friend class SceneBuilder;
  void DetachFromParent();
  // Brings the cached world matrix and rotation up to date with this node's
  // local values and its parents' caches, and returns this node.
  const Transform& Refresh() const;

  GameObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  // World values cached until a local value here or a parent's world value
  // changes. A parent's change is seen through its stamp, which is new (and
  // unique across all transforms) each time its cache is recomputed; so a
  // query walks up the parents but multiplies only where something moved.
  mutable Mat4 worldMatrix_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable uint64_t stamp_ = 0;
  mutable uint64_t parentStamp_ = 0;
  mutable const Transform* cachedParent_ = nullptr;
  mutable bool cacheValid_ = false;
};

}  // namespace kv
