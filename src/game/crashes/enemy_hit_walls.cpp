/*
 * Reacts to a computer rider's wall contact by changing several parts at once: the thrown-off
 * figure, the riding animation, the vehicle's hit flag and the bike's materials. Start gathers the
 * components this needs, and ThrowOff and RestoreLook can undo the visible part. Missing optional
 * parts are skipped, so a rider without a model still crashes.
 */
#include "game/crashes/enemy_hit_walls.h"

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/rider_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/physics/components.h"

namespace kelvane {

void EnemyHitWalls::Reflect(kv::Fields<EnemyHitWalls>& f) {
  f.Add("enemy_gotHit", &EnemyHitWalls::enemy_gotHit)
      .Add("root", &EnemyHitWalls::root)
      .Add("animControllerScript", &EnemyHitWalls::animControllerScript)
      .Add("exp", &EnemyHitWalls::exp)
      .Add("Car", &EnemyHitWalls::Car)
      .Add("body", &EnemyHitWalls::body)
      .Add("tyre", &EnemyHitWalls::tyre)
      .Add("blast", &EnemyHitWalls::blast);
}

void EnemyHitWalls::Start() {
  carControllerScript = GetComponent<CarController>();
  if (!animControllerScript) animControllerScript = GetComponent<AnimationController>();
  // Later only the number of names matters: it tells whether the model has a second slot.
  if (kv::MeshRenderer* r = carRenderer()) enemyMat = r->materialNames();
}

kv::MeshRenderer* EnemyHitWalls::carRenderer() const { return Car ? Car->GetComponent<kv::MeshRenderer>() : nullptr; }

void EnemyHitWalls::SetLook(const std::string& material) {
  kv::MeshRenderer* r = carRenderer();
  if (!r) return;
  // Slot 0 is written in any case and slot 1 only if more than one was recorded, the same slots
  // RestoreLook resets.
  const int slots = enemyMat.size() > 1 ? 2 : 1;
  for (int i = 0; i < slots; ++i) r->SetMaterial(i, material);
}

void EnemyHitWalls::RestoreLook() {
  kv::MeshRenderer* r = carRenderer();
  if (!r) return;
  r->SetMaterial(0, body);
  if (enemyMat.size() > 1) r->SetMaterial(1, tyre);
}

void EnemyHitWalls::ThrowOff(bool off) {
  if (root) root->SetActive(off);
  // The figure and the animation are kept opposite: passing false hides the one and restarts the
  // other.
  if (animControllerScript) animControllerScript->SetEnabled(!off);
}

void EnemyHitWalls::OnCollisionEnter(const kv::Collision& c) {
  // The player's own crash also leaves the racing state, so wall contacts during it are ignored.
  if (!c.gameObject || !c.gameObject->CompareTag("SideWalls") || Constant_Init::gameState != GameState::kRacing) return;
  ThrowOff(true);
  enemy_gotHit = true;
  if (carControllerScript) carControllerScript->got_hit = true;
  // Created without a parent, so the effect does not move with the bike.
  if (exp) world().Instantiate(exp, transform().position(), kv::Quat(1, 0, 0, 0));
  SetLook(blast);
  // Only a crash the player could see counts.
  if (kv::MeshRenderer* r = carRenderer(); r && r->isVisible()) ++MonitorState::currentEnemiesCrashCount;
}

void EnemyHitWalls::OnTriggerEnter(kv::Collider& other) {
  // Only raises the flag; nothing in this class lowers it.
  if (other.gameObject().CompareTag("EnemyJump") && animControllerScript) animControllerScript->enemyJumpFlag = true;
}

KV_REGISTER_COMPONENT(EnemyHitWalls)

}  // namespace kelvane
