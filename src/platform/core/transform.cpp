/*
 * Answers world-space questions from local values and a parent chain, multiplying only where
 * something moved. Setters that take world values convert them into the parent's frame, store them
 * locally and mark the cache stale. World queries on a parented node go through Refresh, which
 * brings the ancestors up to date first and compares stamps. The stamps come from one counter and
 * also key a small per-thread table of inverted matrices. Re-parenting edits both the parent
 * pointer and the parent's child list.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"

namespace kv {

namespace {
uint64_t nextStamp = 0;  // a cache key only: never part of the game's state

// The inverses of the world matrices last asked for, by the stamp of the
// matrix (unique across all transforms): a parent asked for its inverse by
// each of its children in turn, or a bike asked by its rider and then by its
// wheels, inverts once per move.
struct InverseCache {
  static constexpr size_t kSlots = 16;
  // Zero marks an unused slot: the counter is incremented before use, so the first stamp handed
  // out is 1.
  uint64_t stamp[kSlots] = {};
  Mat4 inverse[kSlots];
  size_t next = 0;
};
thread_local InverseCache inverses;
}  // namespace

const Transform& Transform::Refresh() const {
  const Transform* p = parent_ ? &parent_->Refresh() : nullptr;
  // The cache goes stale through a local change, another parent, or a parent that was recomputed.
  // If this node stored parent stamp 7 and the parent now has 9, it multiplies again. The pointer
  // test catches re-parenting that leaves the local values alone and so does not clear
  // cacheValid_.
  if (cacheValid_ && cachedParent_ == p && (!p || parentStamp_ == p->stamp_)) return *this;
  const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
  if (p) {
    worldMatrix_ = p->worldMatrix_ * local;
    worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
    worldScale_ = p->worldScale_ * localScale_;
    parentStamp_ = p->stamp_;
  } else {
    worldMatrix_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  cachedParent_ = p;
  cacheValid_ = true;
  stamp_ = ++nextStamp;
  return *this;
}

Vec3 Transform::position() const {
  return parent_ ? Vec3(Refresh().worldMatrix_[3]) : localPosition_;
}

void Transform::SetPosition(const Vec3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  cacheValid_ = false;
}

Quat Transform::rotation() const { return parent_ ? Refresh().worldRotation_ : localRotation_; }

void Transform::SetRotation(const Quat& q) {
  // World rotation is parent times local, so the local part is the parent's inverse times q.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  cacheValid_ = false;
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::lossyScale() const { return parent_ ? Refresh().worldScale_ : localScale_; }

void Transform::LookAt(const Vec3& target, const Vec3& upHint) {
  const Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(math::LookRotation(dir, upHint));
}

void Transform::Translate(const Vec3& delta, Space space) {
  if (space == Space::kWorld) {
    SetPosition(position() + delta);
  } else {
    SetPosition(position() + rotation() * delta);
  }
}

void Transform::Rotate(const Vec3& eulerDeg, Space space) {
  const Quat r = math::FromEuler(eulerDeg);
  if (space == Space::kSelf) {
    // Multiplying on the right turns about the node's own axes; the world branch multiplies on the
    // left to turn about the world axes.
    localRotation_ = glm::normalize(localRotation_ * r);
    cacheValid_ = false;
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

Mat4 Transform::localToWorldMatrix() const { return Refresh().worldMatrix_; }

Mat4 Transform::worldToLocalMatrix() const {
  const Transform& t = Refresh();
  InverseCache& c = inverses;
  for (size_t i = 0; i < InverseCache::kSlots; ++i)
    if (c.stamp[i] == t.stamp_) return c.inverse[i];
  // Slots are reused in turn. Old entries need no clearing, because a recomputed matrix gets a new
  // stamp and the outdated one no longer matches.
  const size_t slot = c.next;
  c.next = (slot + 1) % InverseCache::kSlots;
  c.stamp[slot] = t.stamp_;
  c.inverse[slot] = glm::inverse(t.worldMatrix_);
  return c.inverse[slot];
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // would make a loop
  // Read before detaching: afterwards the old parent no longer contributes to the world values.
  const Vec3 p = position();
  const Quat r = rotation();
  const Vec3 s = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(r);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // World scale 6 under a parent scale of 2 is stored as 3. A zero parent scale can't be divided
    // out, so that axis keeps the world number.
    localScale_ = Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
    cacheValid_ = false;
  }
  owner_->OnParentChanged();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    // On the last name slash is npos, and npos + 1 wraps to 0, so without this test the whole path
    // would be looked up again one level down.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name() == head) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so the upper end is the slot behind the last sibling: with four
  // children, index 9 becomes 3.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

}  // namespace kv
