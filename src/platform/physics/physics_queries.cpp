// Ray and sphere casts through the layer mask, optionally past triggers.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_math.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

bool Passes(const btBroadphaseProxy* proxy, const QueryFilter& filter, const btCollisionObject* ignore) {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (object == ignore) return false;
  // One shared bit is enough: group 4 passes mask 6 (4 & 6 = 4) but not mask 3 (4 & 3 = 0).
  if ((static_cast<uint32_t>(proxy->m_collisionFilterGroup) & filter.layerMask) == 0) return false;
  // Triggers are recognised by having no contact response.
  return filter.hitTriggers || object->hasContactResponse();
}

// Collider and triangle of a hit from Bullet's shape info.
void FillShapeInfo(RayHit& hit, const BodyRecord& r, const btCollisionWorld::LocalShapeInfo* info) {
  if (!info) return;
  // Bullet uses one field for both a mesh triangle and a compound child, so the body's kind
  // decides its meaning. A lone primitive leaves both indices at their defaults.
  if (r.IsMesh()) {
    hit.triangleIndex = info->m_triangleIndex;
  } else if (r.root == r.compound.get()) {
    hit.colliderIndex = info->m_triangleIndex;  // compound children report their index here
  }
}

struct RayCallback : public btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, const btCollisionObject* skip,
              float length, bool all)
      : from_(from), to_(to), filter_(f), skip_(skip), length_(length), all_(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return Passes(proxy, filter_, skip_); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    const BodyRecord* r = RecordOf(result.m_collisionObject);
    // An object without a record is skipped, and returning the unchanged fraction leaves the
    // search range as it was.
    if (!r) return m_closestHitFraction;
    RayHit hit;
    hit.body = r->id;
    hit.userId = r->userId;
    hit.point = ToKv(from_.lerp(to_, result.m_hitFraction));
    // Bullet may give the normal in the object's own axes; it is a direction, so only the rotation
    // is applied.
    const btVector3 normal = normalInWorldSpace
                                 ? result.m_hitNormalLocal
                                 : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    hit.normal = ToKv(normal.normalized());
    // RayEnds puts the end exactly length_ away, so the fraction scales straight to a distance:
    // 0.25 of 20 is 5.
    hit.distance = result.m_hitFraction * length_;
    FillShapeInfo(hit, *r, result.m_localShapeInfo);
    m_collisionObject = result.m_collisionObject;
    // Leaving the closest fraction alone stops Bullet from cutting off farther hits. They arrive
    // in no set order, so RayCastAll sorts them.
    if (all_) {
      hits.push_back(hit);
      return m_closestHitFraction;  // keep looking along the whole ray
    }
    // Shrinking the fraction limits later results to nearer ones, and replacing the single entry
    // leaves the nearest hit in front for RayCast.
    m_closestHitFraction = result.m_hitFraction;
    hits.assign(1, hit);
    return result.m_hitFraction;
  }

  btVector3 from_, to_;
  QueryFilter filter_;
  const btCollisionObject* skip_;
  float length_;
  bool all_;
  std::vector<RayHit> hits;
};

struct SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, const btCollisionObject* skip)
      : ClosestConvexResultCallback(from, to), filter_(f), skip_(skip) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return Passes(proxy, filter_, skip_); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    // The shape info is copied because Bullet's pointer is only good during this call, while
    // SphereCast reads it after the sweep. Each accepted result overwrites it, in step with the
    // hit kept by the base class.
    info_ = result.m_localShapeInfo ? *result.m_localShapeInfo : btCollisionWorld::LocalShapeInfo{-1, -1};
    hasInfo_ = result.m_localShapeInfo != nullptr;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }

  QueryFilter filter_;
  const btCollisionObject* skip_;
  btCollisionWorld::LocalShapeInfo info_{-1, -1};
  bool hasInfo_ = false;
};

// The ray's end points, or false for a zero direction or length.
bool RayEnds(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to) {
  const float length = glm::length(direction);
  // The negated comparisons also reject NaN, which a plain "<=" would let through. An infinite
  // distance would give no finite end point.
  if (!(length > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return false;
  from = ToBt(origin);
  // The direction need not be a unit vector: (0, 0, 4) with distance 10 ends 10 along z.
  to = ToBt(origin + direction / length * maxDistance);
  return true;
}

}  // namespace

std::optional<RayHit> World::RayCast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     const QueryFilter& filter) const {
  btVector3 from, to;
  if (!RayEnds(origin, direction, maxDistance, from, to)) return std::nullopt;
  // If filter.ignore matches no body, skip is null and nothing is left out.
  const BodyRecord* skip = impl_->Get(filter.ignore);
  RayCallback callback(from, to, filter, skip ? skip->body.get() : nullptr, maxDistance, false);
  impl_->world->rayTest(from, to, callback);
  if (callback.hits.empty()) return std::nullopt;
  return callback.hits.front();
}

std::vector<RayHit> World::RayCastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      const QueryFilter& filter) const {
  btVector3 from, to;
  if (!RayEnds(origin, direction, maxDistance, from, to)) return {};
  const BodyRecord* skip = impl_->Get(filter.ignore);
  RayCallback callback(from, to, filter, skip ? skip->body.get() : nullptr, maxDistance, true);
  impl_->world->rayTest(from, to, callback);
  // Hits at equal distance keep the order in which Bullet reported them.
  std::stable_sort(callback.hits.begin(), callback.hits.end(),
                   [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  // A member of a local object is not moved implicitly on return, so without std::move the vector
  // would be copied.
  return std::move(callback.hits);
}

std::optional<RayHit> World::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                        float maxDistance, const QueryFilter& filter) const {
  btVector3 from, to;
  if (!RayEnds(origin, direction, maxDistance, from, to) || !(radius > 0.0f)) return std::nullopt;
  const BodyRecord* skip = impl_->Get(filter.ignore);
  SweepCallback callback(from, to, filter, skip ? skip->body.get() : nullptr);
  btSphereShape sphere(radius);
  // A sphere looks the same in any rotation, so the sweep only translates.
  const btTransform start(btQuaternion::getIdentity(), from);
  const btTransform end(btQuaternion::getIdentity(), to);
  impl_->world->convexSweepTest(&sphere, start, end, callback);
  if (!callback.hasHit()) return std::nullopt;
  const BodyRecord* r = RecordOf(callback.m_hitCollisionObject);
  if (!r) return std::nullopt;
  RayHit hit;
  hit.body = r->id;
  hit.userId = r->userId;
  hit.point = ToKv(callback.m_hitPointWorld);
  hit.normal = ToKv(callback.m_hitNormalWorld.normalized());
  // This is how far the sphere's centre travels, not the distance to hit.point: radius 1 sent
  // straight at a wall 10 away reports about 9.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  FillShapeInfo(hit, *r, callback.hasInfo_ ? &callback.info_ : nullptr);
  return hit;
}

}  // namespace kv::phys
