// A computer rider knocked off its bike by the player: on every physics step
// in which the rider touches the player bike's contact volume
// ("PlayerCollider"), the rider is marked as off its bike and its riding
// animation stops. Unlike a wall crash the bike is not knocked down: it keeps
// its speed rules. SpawnEnemyBike puts the rider back out of view.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class EnemyHitWalls;

class EnemyFall : public kv::Component {
  KV_COMPONENT(EnemyFall)
 public:
  EnemyHitWalls* enemyHitScript = nullptr;  // the rider's crash state, found at creation

  void Awake() override;
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerStay(kv::Collider& other) override;

 private:
  void Touch(kv::Collider& other);
};

}  // namespace kelvane
