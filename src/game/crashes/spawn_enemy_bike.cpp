/*
 * Paces a computer rider against the player, returns it to the route after a crash and reports its
 * checkpoint arrivals. Each Update compares the two progress values and sets the CarController
 * flags, then tries the put-back, which waits for both a crash and an off-screen model. Trigger
 * contacts run separately and end in KnockOutArrive, which may destroy this very rider during the
 * call.
 */
#include "game/crashes/spawn_enemy_bike.h"

#include "game/localization/strings.h"

#include "game/crashes/enemy_hit_walls.h"
#include "game/crashes/knock_out.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/car_ai_control.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "game/vehicles/rider_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"

namespace kelvane {

namespace {

// Slot `index` of the computer riders' progress, 0 outside the table.
float RiderProgress(int32_t index) {
  const auto& progress = Constant_Init::cPlayerDistanceCrossed;
  if (index < 0 || index >= static_cast<int32_t>(progress.size())) return 0;
  return progress[static_cast<size_t>(index)];
}

void SetFlags(CarController* car, bool nearPlayer, bool farAhead, bool farBehind) {
  if (!car) return;
  car->isNear = nearPlayer;
  car->isFarAhead = farAhead;
  car->isFarBehind = farBehind;
}

}  // namespace

void SpawnEnemyBike::Reflect(kv::Fields<SpawnEnemyBike>& f) {
  f.Add("carIndex", &SpawnEnemyBike::carIndex).Range(0, 3)
      .Add("enemyFarPos", &SpawnEnemyBike::enemyFarPos)
      .Add("enemyBehindPos", &SpawnEnemyBike::enemyBehindPos)
      .Add("rand", &SpawnEnemyBike::rand)
      .Add("enemyBehindFlag", &SpawnEnemyBike::enemyBehindFlag);
}

void SpawnEnemyBike::Start() {
  computer_car_name = gameObject().name();
  carAIControl = GetComponent<CarAIControl>();
  carController = GetComponent<CarController>();
  tracker = GetComponent<WaypointProgressTracker>();
  enemyHitScript = GetComponent<EnemyHitWalls>();
}

std::string SpawnEnemyBike::KnockedOutText(const std::string& riderName) {
  // "ComputerCar-2": the 13th character is the rider's number.
  const std::string number = riderName.size() > 12 ? riderName.substr(12, 1) : std::string();
  std::string text = ScreenTexts::OPPONENT_KNOCKED_OUT;  // "Opponent %d Knocked Out" in the chosen language
  const size_t at = text.find("%d");
  // A translation without the placeholder is shown unchanged, and a name of 12 characters or fewer
  // puts in an empty number.
  if (at != std::string::npos) text.replace(at, 2, number);
  return text;
}

void SpawnEnemyBike::Update() {
  CatchUp();
  PutBack();
}

void SpawnEnemyBike::CatchUp() {
  const float e = RiderProgress(carIndex);
  const float p = Constant_Init::playerDistanceCrossed;
  const bool b = carAIControl && carAIControl->booster;
  // With the defaults and the player at 500, near means 400 < e < 570. A rider that dropped to 400
  // is marked, so at 450 no branch matches and it keeps the far-behind flags.
  if (e < p + enemyFarPos && e > p - enemyBehindPos && !enemyBehindFlag && !b) {
    SetFlags(carController, true, false, false);
  } else if (e >= p + enemyFarPos && !b) {
    SetFlags(carController, false, true, false);
  } else if (e <= p - enemyBehindPos && !b) {
    SetFlags(carController, false, false, true);
    enemyBehindFlag = true;
    // Drawn again on each update spent this far behind, so the last draw is the one that counts.
    rand = static_cast<float>(world().RandomRange(3, 11));
  } else if (b) {
    SetFlags(carController, false, false, true);
  }
  // With the player at 500 and rand 7, the mark goes once e passes 507. The near branch was
  // already skipped in this update, so the flags change in the next one.
  if (e > p + rand && !b) enemyBehindFlag = false;
}

void SpawnEnemyBike::PutBack() {
  if (!spawn || !enemyHitScript || !enemyHitScript->enemy_gotHit) return;
  if (tracker && tracker->circuit) {
    // Progress 300 gives the route point at 290, raised by 5. Without a circuit the rider recovers
    // where it is.
    const kv::Vec3 onRoute = tracker->circuit->GetRoutePosition(RiderProgress(tracker->carIndex) - kPutBackBehind);
    transform().SetPosition(onRoute + kv::Vec3(0, kPutBackHeight, 0));
  }
  enemyHitScript->enemy_gotHit = false;
  if (carController) carController->got_hit = false;
  enemyHitScript->ThrowOff(false);
  enemyHitScript->RestoreLook();
}

void SpawnEnemyBike::OnTriggerEnter(kv::Collider& other) {
  kv::GameObject& volume = other.gameObject();
  if (!checkReached && volume.CompareTag("CheckPoint")) {
    // The flag and the count must be set before KnockOutArrive: if this rider is eliminated in
    // that call, Eliminate sees checkReached and takes the count back.
    checkReached = true;
    if (MonitorState::isKnockOut) ++MonitorState::noOfOppReached;
    KnockOutArrive(world(), carAIControl ? carAIControl->carIndex : carIndex, volume);
    if (gameObject().isDestroyed()) return;  // knocked out on arrival
  }
  if (checkReached && volume.CompareTag("CheckPointEnd")) {
    if (MonitorState::isKnockOut) --MonitorState::noOfOppReached;
    checkReached = false;
  }
}

KV_REGISTER_COMPONENT(SpawnEnemyBike)

}  // namespace kelvane
