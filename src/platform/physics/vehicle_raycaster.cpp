/*
 * Finds what each wheel's ray hits. castRay builds a filtering callback, CastClosestRay tries the
 * world's objects against it one by one, and the body behind the nearest hit is stored for Ground
 * to read. Both that search and the full CastRay go through GridRayTest::process, which sends grid
 * meshes to their own Raycast and other shapes to Bullet. Prepare must come before a round of
 * rays, because castRay tells the wheels apart only by counting calls.
 */
#include "platform/physics/vehicle_raycaster.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/mesh_grid.h"

#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// Nearest solid hit that is not the chassis and sits on a layer the chassis
// collides with.
struct WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback {
  WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis,
                   uint32_t layerMask)
      : ClosestRayResultCallback(from, to), chassis_(chassis), layerMask_(layerMask) {}

  // Replaces the base class test instead of adding to it, so the callback's own group and mask
  // fields play no part, and the object's own mask is not asked. An object in group 8 passes a
  // layerMask of 12 (8 & 12 = 8) but not one of 7.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == chassis_ || !object->hasContactResponse()) return false;
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask_) != 0;
  }

  const btCollisionObject* chassis_;
  uint32_t layerMask_;
};

// btCollisionWorld::rayTest, object for object in the broadphase's order,
// with the ray through a grid mesh asked of its grid instead of its tree.
struct GridRayTest : public btBroadphaseRayCallback {
  GridRayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
      : from_(from), to_(to), result_(&result) {
    fromTrans_.setIdentity();
    fromTrans_.setOrigin(from);
    toTrans_.setIdentity();
    toTrans_.setOrigin(to);
    btVector3 direction = to - from;
    direction.normalize();
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero. A ray straight down,
      // direction (0, -1, 0), gives inverses (huge, -1, huge) and signs (0, 1, 0).
      m_rayDirectionInverse[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = direction.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result_->m_closestHitFraction == btScalar(0.f)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_->needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    // Both checks are needed before the cast: ordinary triangle meshes share the shape type, and
    // the user index marks a grid mesh. One nested in a compound goes to rayTestSingle instead.
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && shape->getUserIndex() == GridMeshShape::kUserIndex) {
      CastAtMesh(*object, static_cast<const GridMeshShape&>(*shape));
    } else {
      btCollisionWorld::rayTestSingle(fromTrans_, toTrans_, object, shape, object->getWorldTransform(), *result_);
    }
    return true;
  }

  // As btCollisionWorld::rayTestSingleInternal does for a triangle mesh.
  struct Bridge : public btTriangleRaycastCallback {
    Bridge(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
           const btCollisionObject& object, const btTransform& objectTransform)
        : btTriangleRaycastCallback(from, to, result.m_flags), result_(result), object_(object),
          objectTransform_(objectTransform) {}
    // The returned fraction becomes the limit for the triangles still to come, so farther ones are
    // dropped. The normal is rotated here, and the `true` tells the callback not to rotate it
    // again.
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId, int triangleIndex) override {
      btCollisionWorld::LocalShapeInfo shapeInfo;
      shapeInfo.m_shapePart = partId;
      shapeInfo.m_triangleIndex = triangleIndex;
      const btVector3 hitNormalWorld = objectTransform_.getBasis() * hitNormalLocal;
      btCollisionWorld::LocalRayResult rayResult(&object_, &shapeInfo, hitNormalWorld, hitFraction);
      return result_.addSingleResult(rayResult, true);
    }
    btCollisionWorld::RayResultCallback& result_;
    const btCollisionObject& object_;
    btTransform objectTransform_;
  };

  void CastAtMesh(const btCollisionObject& object, const GridMeshShape& mesh) {
    const btTransform& objectTransform = object.getWorldTransform();
    const btTransform worldToObject = objectTransform.inverse();
    const btVector3 fromLocal = worldToObject * fromTrans_.getOrigin();
    const btVector3 toLocal = worldToObject * toTrans_.getOrigin();
    Bridge bridge(fromLocal, toLocal, *result_, object, objectTransform);
    // Starts from the nearest hit so far, so triangles behind it are not reported. Fractions carry
    // over because world and mesh space describe the same segment.
    bridge.m_hitFraction = result_->m_closestHitFraction;
    mesh.Raycast(&bridge, fromLocal, toLocal);
  }

  // Where the hits go (CastClosestRay asks one object at a time).
  void SetResult(btCollisionWorld::RayResultCallback& result) { result_ = &result; }

  btVector3 from_, to_;
  btTransform fromTrans_, toTrans_;
  btCollisionWorld::RayResultCallback* result_;
};

}  // namespace

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result) {
  GridRayTest test(from, to, result);
  world.getBroadphase()->rayTest(from, to, test);
}

void CastClosestRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::ClosestRayResultCallback& result) {
  // The broadphase's own leaf boxes, as its ray walk tests them.
  if (world.getBroadphase() != nullptr && !dynamic_cast<btDbvtBroadphase*>(world.getBroadphase())) {
    CastRay(world, from, to, result);
    return;
  }
  struct Probe : public btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    // The caller's filter has already passed the object before a probe is used, and process asks
    // again.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
  };
  GridRayTest segment(from, to, result);  // the walk's inverse direction, signs and length
  const btVector3 noExtent(0, 0, 0);
  btScalar best = result.m_closestHitFraction;
  const btCollisionObject* winner = nullptr;
  btVector3 normal, point;
  bool tie = false;
  const btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    btCollisionObject* object = objects[i];
    auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
    if (!proxy || !proxy->leaf) continue;
    btVector3 bounds[2] = {proxy->leaf->volume.Mins() - noExtent, proxy->leaf->volume.Maxs() - noExtent};
    btScalar tmin = 1.0f;
    if (!btRayAabb2(from, segment.m_rayDirectionInverse, segment.m_signs, bounds, tmin, 0.0f, segment.m_lambda_max))
      continue;
    if (!result.needsCollision(proxy)) continue;
    Probe probe(from, to);
    probe.m_flags = result.m_flags;
    // Starts from the caller's fraction, not from best: a limit of best could hide a hit at
    // exactly that fraction, and the tie would go unnoticed.
    probe.m_closestHitFraction = result.m_closestHitFraction;
    // The previous pass's probe no longer exists, so this must come before process.
    segment.SetResult(probe);
    segment.process(proxy);
    if (!probe.hasHit()) continue;
    // Fractions 0.6, 0.4, 0.4 leave the second object as winner with tie set; a later 0.3 takes
    // over and clears it.
    if (probe.m_closestHitFraction < best) {
      best = probe.m_closestHitFraction;
      winner = probe.m_collisionObject;
      normal = probe.m_hitNormalWorld;
      point = probe.m_hitPointWorld;
      tie = false;
    } else if (probe.m_closestHitFraction == best) {
      tie = true;
    }
  }
  if (tie) {
    // result still holds its starting values, since the hits so far went to probes, so this cast
    // begins afresh.
    CastRay(world, from, to, result);
    return;
  }
  if (!winner) return;
  result.m_closestHitFraction = best;
  result.m_collisionObject = winner;
  result.m_hitNormalWorld = normal;
  result.m_hitPointWorld = point;
}

void WheelRaycaster::Prepare(const btCollisionObject* chassis, uint32_t layerMask, int wheelCount) {
  chassis_ = chassis;
  layerMask_ = layerMask;
  nextWheel_ = 0;
  // Clears the last step's bodies. wheelCount must not be negative, as the cast would turn it into
  // a huge size.
  ground_.assign(static_cast<size_t>(wheelCount), BodyId{});
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
  WheelRayCallback callback(from, to, chassis_, layerMask_);
  CastClosestRay(*world_, from, to, callback);
  const btCollisionObject* hit = callback.hasHit() ? callback.m_collisionObject : nullptr;
  if (!ground_.empty()) {
    const BodyRecord* record = RecordOf(hit);
    // Runs before the return for a miss, so a wheel in the air still uses up its slot and the next
    // wheel gets its own. With two slots, a third ray wraps round to slot 0.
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
  // Also covers a call before the first Prepare, when ground_ is empty.
  if (wheel < 0 || static_cast<size_t>(wheel) >= ground_.size()) return BodyId{};
  return ground_[static_cast<size_t>(wheel)];
}

}  // namespace kv::phys
