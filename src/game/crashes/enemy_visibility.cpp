#include "game/crashes/enemy_visibility.h"

#include "game/crashes/spawn_enemy_bike.h"
#include "platform/core/game_object.h"

namespace kelvane {

void EnemyVisibility::Reflect(kv::Fields<EnemyVisibility>& f) {
  f.Add("spawnEnemyBikeScript", &EnemyVisibility::spawnEnemyBikeScript);
}

void EnemyVisibility::Start() {
  if (!spawnEnemyBikeScript) spawnEnemyBikeScript = gameObject().GetComponentInParent<SpawnEnemyBike>();
  // Not seen yet: the first visibility pass that sees it sets this back.
  if (spawnEnemyBikeScript) spawnEnemyBikeScript->spawn = true;
}

void EnemyVisibility::OnBecameVisible() {
  if (spawnEnemyBikeScript) spawnEnemyBikeScript->spawn = false;
}

void EnemyVisibility::OnBecameInvisible() {
  if (spawnEnemyBikeScript) spawnEnemyBikeScript->spawn = true;
}

KV_REGISTER_COMPONENT(EnemyVisibility)

}  // namespace kelvane
