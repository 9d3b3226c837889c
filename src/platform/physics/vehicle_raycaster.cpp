#include "platform/physics/vehicle_raycaster.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// Nearest solid hit that is not the chassis and sits on a layer the chassis
// collides with.
struct WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback {
  WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis,
                   uint32_t layerMask)
      : ClosestRayResultCallback(from, to), chassis_(chassis), layerMask_(layerMask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == chassis_ || !object->hasContactResponse()) return false;
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask_) != 0;
  }

  const btCollisionObject* chassis_;
  uint32_t layerMask_;
};

}  // namespace

void WheelRaycaster::Prepare(const btCollisionObject* chassis, uint32_t layerMask, int wheelCount) {
  chassis_ = chassis;
  layerMask_ = layerMask;
  nextWheel_ = 0;
  ground_.assign(static_cast<size_t>(wheelCount), BodyId{});
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
  WheelRayCallback callback(from, to, chassis_, layerMask_);
  world_->rayTest(from, to, callback);
  const btCollisionObject* hit = callback.hasHit() ? callback.m_collisionObject : nullptr;
  if (!ground_.empty()) {
    const BodyRecord* record = RecordOf(hit);
    ground_[static_cast<size_t>(nextWheel_) % ground_.size()] = record ? record->id : BodyId{};
    ++nextWheel_;
  }
  if (!hit) return nullptr;
  result.m_hitPointInWorld = callback.m_hitPointWorld;
  result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
  result.m_distFraction = callback.m_closestHitFraction;
  // The vehicle only tests the pointer for null; hand back the object itself.
  return const_cast<btCollisionObject*>(hit);
}

BodyId WheelRaycaster::Ground(int wheel) const {
  if (wheel < 0 || static_cast<size_t>(wheel) >= ground_.size()) return BodyId{};
  return ground_[static_cast<size_t>(wheel)];
}

}  // namespace kv::phys
