// Tells the rider's SpawnEnemyBike whether the rider's model is on screen:
// put it on the model object whose renderer the cameras see. When no camera
// draws the model any more `spawn` becomes true (a crashed rider may be put
// back); when one draws it again, false.
//
// Until the cameras have seen the model once, it counts as off screen: the
// engine reports a change only, so a model that was never in view would
// otherwise never be reported as unseen, and a rider that crashed before the
// player ever saw it would never be put back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class SpawnEnemyBike;

class EnemyVisibility : public kv::Component {
  KV_COMPONENT(EnemyVisibility)
 public:
  SpawnEnemyBike* spawnEnemyBikeScript = nullptr;  // the rider's (this object's or a parent's when not set)

  static void Reflect(kv::Fields<EnemyVisibility>& f);
  void Start() override;
  void OnBecameVisible() override;
  void OnBecameInvisible() override;
};

}  // namespace kelvane
