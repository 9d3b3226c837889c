// A computer rider's wall crash. When the rider's bike runs into a side wall
// while the race is running, the rider is thrown off (the thrown-off rider
// shown, the riding animation stopped), the bike is knocked down (its top
// speed drops to 0), an explosion is left where it hit and the bike burns.
// The crash counts for the race statistics only if the player could see it.
// Every new wall contact repeats all of this. The rider waits, down, until
// SpawnEnemyBike puts it back on the route out of the player's view.
//
// It also starts the rider's jump animation in "EnemyJump" volumes.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class GameObject;
class MeshRenderer;
}  // namespace kv

namespace kelvane {

class AnimationController;
class CarController;

class EnemyHitWalls : public kv::Component {
  KV_COMPONENT(EnemyHitWalls)
 public:
  bool enemy_gotHit = false;                            // off the bike, waiting to be put back
  kv::GameObject* root = nullptr;                       // the thrown-off rider, shown during a crash (optional)
  AnimationController* animControllerScript = nullptr;  // the rider animation (this object's when not set)
  kv::TemplateRef exp;                                  // explosion effect, copied where the bike hit
  kv::GameObject* Car = nullptr;                        // the bike model whose renderer burns
  std::string body, tyre, blast;                        // material names: the normal looks and the burnt look
  std::vector<std::string> enemyMat;                    // the model's material slots, taken at start
  CarController* carControllerScript = nullptr;         // the rider's vehicle, found at start

  static void Reflect(kv::Fields<EnemyHitWalls>& f);
  void Start() override;
  void OnCollisionEnter(const kv::Collision& c) override;
  void OnTriggerEnter(kv::Collider& other) override;

  // The model's renderer (null without a model or renderer).
  kv::MeshRenderer* carRenderer() const;
  // Every material slot of the model to `material`.
  void SetLook(const std::string& material);
  // Back to the normal look: one slot gets `body`; two get `body` and `tyre`.
  void RestoreLook();
  // Shows or hides the thrown-off rider and stops or restarts the riding animation.
  void ThrowOff(bool off);
};

}  // namespace kelvane
