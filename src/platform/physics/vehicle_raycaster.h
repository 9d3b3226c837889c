// Private to the physics module: the ray caster behind every wheel. Unlike
// Bullet's default one it looks through trigger volumes and the chassis
// itself, obeys the chassis layer's collision mask, and remembers which
// object each wheel stands on.
#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include <cstdint>
#include <vector>

#include "platform/physics/physics_types.h"


namespace kv::phys {

// Bullet's btCollisionWorld::rayTest, the same hits in the same order, with
// grid meshes (mesh_grid.h) answering from their grids.
void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result);

// The nearest hit, as CastRay gives it to a ClosestRayResultCallback, found
// without the broadphase's tree walk: every object whose broadphase box the
// segment crosses is asked on its own and the nearest hit kept. Only when two
// objects give the very same nearest fraction does the order matter; then
// the ray is cast again through CastRay, which keeps the broadphase's order.
void CastClosestRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::ClosestRayResultCallback& result);

class WheelRaycaster : public btVehicleRaycaster {
 public:
  explicit WheelRaycaster(btCollisionWorld* world) : world_(world) {}

  // Called before every step: Bullet casts one ray per wheel, in wheel order.
  void Prepare(const btCollisionObject* chassis, uint32_t layerMask, int wheelCount);
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override;

  // The body wheel `i` stood on during the last step; invalid when airborne.
  BodyId Ground(int wheel) const;

 private:
  btCollisionWorld* world_;
  const btCollisionObject* chassis_ = nullptr;
  uint32_t layerMask_ = 0xFFFFFFFFu;
  int nextWheel_ = 0;
  std::vector<BodyId> ground_;
};

}  // namespace kv::phys
