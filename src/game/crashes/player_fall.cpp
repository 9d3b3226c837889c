/*
 * Sorts the trigger volumes the player's bike enters by tag and turns them into shared race state
 * or flags on the bike's other components. Each entry passes through the checkpoint, jump and time
 * handlers in turn. Checkpoint arrivals go to KnockOutArrive, and FixedUpdate calls KnockOutDecide
 * again for outcomes that had to wait until the race state is back to racing.
 */
#include "game/crashes/player_fall.h"

#include "game/crashes/hit_walls.h"
#include "game/crashes/knock_out.h"
#include "game/state/constant_init.h"
#include "game/state/knock_out_state.h"
#include "game/state/monitor_state.h"
#include "game/track/race_timer.h"
#include "game/vehicles/car_user_control.h"
#include "game/vehicles/player_jump.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"

namespace kelvane {

void PlayerFall::Reflect(kv::Fields<PlayerFall>& f) {
  f.Add("carControl", &PlayerFall::carControl).Add("hitWallsScript", &PlayerFall::hitWallsScript);
}

void PlayerFall::Awake() {
  if (!carControl) carControl = GetComponent<CarUserControl>();
  if (!hitWallsScript) hitWallsScript = GetComponent<HitWalls>();
}

void PlayerFall::Start() {
  // These values are shared across objects, SpawnEnemyBike changing the opponent count, so they
  // are cleared before the race's first checkpoint.
  MonitorState::plrReached = false;
  MonitorState::noOfOppReached = 0;
}

void PlayerFall::OnTriggerEnter(kv::Collider& other) {
  kv::GameObject& volume = other.gameObject();
  Checkpoints(volume);
  JumpsAndSpeed(volume);
  TimePickups(volume);
}

void PlayerFall::Checkpoints(kv::GameObject& volume) {
  if (checkReached && volume.CompareTag("CheckPointEnd")) {
    checkReached = false;
    MonitorState::plrReached = false;
  }
  // Until an end volume clears checkReached, further "CheckPoint" contacts are ignored; a second
  // report would file the player under the next checkpoint.
  if (checkReached || !volume.CompareTag("CheckPoint")) return;
  checkReached = true;
  MonitorState::plrReached = true;
  KnockOutArrive(world(), KnockOutState::kPlayer, volume);
}

void PlayerFall::FixedUpdate() {
  // A checkpoint reached, or a race lost at one, while crashed decides once the rider races again.
  if (Constant_Init::gameState == GameState::kRacing && !KnockOutState::arrivals.empty()) KnockOutDecide(world());
}

void PlayerFall::JumpsAndSpeed(kv::GameObject& volume) {
  const bool inJump = PlayerJump::jumpFlag;
  if (volume.CompareTag("JumpCollider")) {
    if (!inJump && Constant_Init::gameState == GameState::kRacing && hitWallsScript) hitWallsScript->jumpCollider = true;
  } else if (volume.CompareTag("Speed") || (volume.CompareTag("SpeedJump") && inJump)) {
    // TimePickups still reads this volume after the Destroy, so the object has to stay readable
    // until OnTriggerEnter returns.
    world().Destroy(&volume);
    if (carControl) carControl->booster = true;
  }
}

void PlayerFall::TimePickups(kv::GameObject& volume) {
  if (!volume.CompareTag("Time") && !(volume.CompareTag("TimeJump") && PlayerJump::jumpFlag)) return;
  world().Destroy(&volume);
  TimeScript::increaseTime = true;
  TimeScript::showAddedTime = true;
}

void PlayerFall::OnTriggerStay(kv::Collider& other) {
  if (!other.gameObject().CompareTag("End")) return;
  if (!InLastHalfLap(Constant_Init::playerDistanceCrossed)) return;
  // This runs repeatedly while the bike is inside, so the order is written only while nobody holds
  // it; an opponent recorded earlier keeps first place.
  if (MonitorState::oneOnOn_Flag == OneOnOne::kNobody) MonitorState::oneOnOn_Flag = OneOnOne::kPlayerFirst;
  if (carControl) carControl->gameEnd = true;
}

KV_REGISTER_COMPONENT(PlayerFall)

}  // namespace kelvane
