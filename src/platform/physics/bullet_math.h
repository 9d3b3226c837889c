// Private to the physics module: conversions between the game's maths types
// and Bullet's. Bullet is built with float btScalar, so these are exact.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/core/math.h"

namespace kv::phys {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToKv(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToKv(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline btTransform ToBt(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

}  // namespace kv::phys
