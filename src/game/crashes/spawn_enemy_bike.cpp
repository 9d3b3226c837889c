#include "game/crashes/spawn_enemy_bike.h"

#include "game/crashes/enemy_hit_walls.h"
#include "game/race/vehicle_selection.h"
#include "game/services/jc_bridge.h"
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
  f.Add("carIndex", &SpawnEnemyBike::carIndex)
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
  return "Opponent " + number + " Knocked Out";
}

void SpawnEnemyBike::Update() {
  CatchUp();
  PutBack();
}

void SpawnEnemyBike::CatchUp() {
  const float e = RiderProgress(carIndex);
  const float p = Constant_Init::playerDistanceCrossed;
  const bool b = carAIControl && carAIControl->booster;
  if (e < p + enemyFarPos && e > p - enemyBehindPos && !enemyBehindFlag && !b) {
    SetFlags(carController, true, false, false);
  } else if (e >= p + enemyFarPos && !b) {
    SetFlags(carController, false, true, false);
  } else if (e <= p - enemyBehindPos && !b) {
    SetFlags(carController, false, false, true);
    enemyBehindFlag = true;
    rand = static_cast<float>(world().RandomRange(3, 11));
  } else if (b) {
    SetFlags(carController, false, false, true);
  }
  if (e > p + rand && !b) enemyBehindFlag = false;
}

void SpawnEnemyBike::PutBack() {
  if (!spawn || !enemyHitScript || !enemyHitScript->enemy_gotHit) return;
  if (tracker && tracker->circuit) {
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
    checkReached = true;
    ++Constant_Init::checkCount;
    if (MonitorState::isKnockOut) {
      ++MonitorState::noOfOppReached;
      // Every opponent still racing is in the stretch, the player is not:
      // not yet. A player who has already ridden through it (the flag is
      // cleared at its end too) is ahead of them all and stays in.
      const bool playerBehind = Constant_Init::playerDistanceCrossed < RiderProgress(carIndex);
      if (!MonitorState::plrReached && playerBehind &&
          MonitorState::noOfOppReached == MonitorState::totalOpponent) {
        Constant_Init::knockedOutCarName = "You Are Knocked Out";
        Constant_Init::knockOut = true;
        StartCoroutine(PlayerknockOut());
      }
    }
    // The last rider still in the race to reach this checkpoint.
    if (Constant_Init::checkCount == VehicleSelection::totalCars - Constant_Init::checkPointCount) Eliminate(volume);
  }
  if (checkReached && volume.CompareTag("CheckPointEnd")) {
    --MonitorState::noOfOppReached;
    checkReached = false;
  }
}

void SpawnEnemyBike::Eliminate(kv::GameObject& checkpoint) {
  Constant_Init::checkCount = 0;
  ++Constant_Init::checkPointCount;
  Constant_Init::knockedOutCarName = KnockedOutText(computer_car_name);
  ++MonitorState::knouckOutOpponent;
  Constant_Init::knockOut = true;
  checkpoint.SetTag("Untagged");
  --MonitorState::totalOpponent;
  // The rider leaves the stretch with its object: it will never pass the end
  // volume, and left in the count it would make the opponents still racing
  // look all ahead of the player at the next checkpoint.
  if (MonitorState::isKnockOut) --MonitorState::noOfOppReached;
  checkReached = false;
  world().Destroy(&gameObject());
}

kv::Routine SpawnEnemyBike::PlayerknockOut() {
  co_await kv::WaitForSeconds(kKnockOutDelay);
  MonitorState::gameStatus = GameStatus::kLost;
  JCBridge::LevelCompleted(false);
}

KV_REGISTER_COMPONENT(SpawnEnemyBike)

}  // namespace kelvane
