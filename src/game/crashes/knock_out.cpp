/*
 * Turns checkpoint arrivals into eliminations, a loss or a win. KnockOutArrive files a rider under
 * the checkpoint it has reached and calls KnockOutDecide, which can settle several checkpoints in
 * one call, with Eliminate taking a beaten computer rider out of the world.
 * Constant_Init::checkPointCount ties them together: it is both the index of the checkpoint being
 * judged and the number of riders already out.
 */
#include "game/crashes/knock_out.h"

#include <algorithm>
#include <string>

#include "game/crashes/spawn_enemy_bike.h"
#include "game/localization/strings.h"
#include "game/race/vehicle_selection.h"
#include "game/state/constant_init.h"
#include "game/state/knock_out_state.h"
#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kelvane {

namespace {

void Untag(kv::World& world, const std::string& name) {
  for (kv::GameObject* v : world.FindGameObjectsWithTag("CheckPoint"))
    if (v->name() == name) v->SetTag("Untagged");
}

// The counters move even when no object has the name. Raising checkPointCount carries the
// KnockOutDecide loop on to the next checkpoint. Rider 1 is the object "ComputerCar-2".
void Eliminate(kv::World& world, int32_t rider, size_t checkpoint) {
  const std::string name = "ComputerCar-" + std::to_string(rider + 1);
  Constant_Init::checkCount = 0;
  ++Constant_Init::checkPointCount;
  Constant_Init::knockedOutCarName = SpawnEnemyBike::KnockedOutText(name);
  Constant_Init::knockOut = true;
  ++MonitorState::knouckOutOpponent;
  --MonitorState::totalOpponent;
  Untag(world, KnockOutState::volumes[checkpoint]);
  if (kv::GameObject* bike = world.Find(name)) {
    // It leaves the stretch with its object and never passes the end volume.
    if (auto* handler = bike->GetComponent<SpawnEnemyBike>(); handler && handler->checkReached) {
      handler->checkReached = false;
      if (MonitorState::isKnockOut) --MonitorState::noOfOppReached;
    }
    world.Destroy(bike);
  }
}

}  // namespace

void KnockOutArrive(kv::World& world, int32_t rider, const kv::GameObject& volume) {
  if (rider < KnockOutState::kPlayer || rider > 3) return;
  int32_t& count = KnockOutState::reached[static_cast<size_t>(rider + 1)];
  // A rider's own arrival count picks the list: its third arrival finds count 2 and goes into
  // arrivals[2]. This relies on each rider being reported once per checkpoint, in track order.
  const size_t at = static_cast<size_t>(count++);
  if (KnockOutState::arrivals.size() <= at) {
    KnockOutState::arrivals.resize(at + 1);
    KnockOutState::volumes.resize(at + 1);
  }
  if (KnockOutState::arrivals[at].empty()) KnockOutState::volumes[at] = volume.name();
  KnockOutState::arrivals[at].push_back(rider);
  KnockOutDecide(world);
}

void KnockOutDecide(kv::World& world) {
  const int32_t state = Constant_Init::gameState;
  if (state == GameState::kWon || state == GameState::kLost) return;
  for (;;) {
    const size_t c = static_cast<size_t>(Constant_Init::checkPointCount);
    const int32_t left = VehicleSelection::totalCars - Constant_Init::checkPointCount;  // riders still in
    if (c >= KnockOutState::arrivals.size() || left < 2) return;
    const std::vector<int32_t>& here = KnockOutState::arrivals[c];
    Constant_Init::checkCount = static_cast<int32_t>(here.size());
    const auto player = std::find(here.begin(), here.end(), KnockOutState::kPlayer);
    // If the player has not arrived, find gives end() and this is the size of the list. With 5
    // cars and checkPointCount 1, left is 4, so three opponents here decide the loss.
    const int32_t beforePlayer = static_cast<int32_t>(player - here.begin());
    if (beforePlayer >= left - 1) {
      // Every opponent still racing got here first: the player is the last.
      if (Constant_Init::gameState != GameState::kRacing) return;  // decided once back on the bike
      Constant_Init::gameState = GameState::kLost;
      Constant_Init::knockedOutCarName = ScreenTexts::YOU_KNOCKED_OUT;
      Constant_Init::knockOut = true;
      return;
    }
    // With left at 2, one opponent ahead would have met the test above, so here the player came
    // first.
    if (player != here.end() && left == 2) {
      if (Constant_Init::gameState != GameState::kRacing) return;
      Constant_Init::gameState = GameState::kWon;
      Constant_Init::knockedOutCarName = ScreenTexts::YOUWON;
      Constant_Init::knockOut = true;
      return;
    }
    if (static_cast<int32_t>(here.size()) < left) return;
    Eliminate(world, here.back(), c);  // the player arrived earlier, so the last is a computer rider
  }
}

}  // namespace kelvane
