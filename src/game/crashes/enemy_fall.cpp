#include "game/crashes/enemy_fall.h"

#include "game/crashes/enemy_hit_walls.h"
#include "game/vehicles/rider_animation.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"

namespace kelvane {

void EnemyFall::Awake() { enemyHitScript = GetComponent<EnemyHitWalls>(); }

// The first step of a contact comes as an enter, the following ones as stays.
void EnemyFall::OnTriggerEnter(kv::Collider& other) { Touch(other); }
void EnemyFall::OnTriggerStay(kv::Collider& other) { Touch(other); }

void EnemyFall::Touch(kv::Collider& other) {
  if (!other.gameObject().CompareTag("PlayerCollider") || !enemyHitScript) return;
  enemyHitScript->enemy_gotHit = true;
  AnimationController* anim = enemyHitScript->animControllerScript;
  if (!anim) anim = GetComponent<AnimationController>();
  if (anim) anim->SetEnabled(false);
}

KV_REGISTER_COMPONENT(EnemyFall)

}  // namespace kelvane
