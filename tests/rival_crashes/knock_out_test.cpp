// The knock-out checkpoints: four computer riders and the player's bike moved
// by hand through checkpoint volumes ("CheckPoint", then "CheckPointEnd") in
// a five-bike knock-out race. Each checkpoint knocks out the last of the
// riders still in to reach it, counted per checkpoint, whoever is where.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/crashes/player_fall.h"
#include "game/crashes/spawn_enemy_bike.h"
#include "game/race/vehicle_selection.h"
#include "game/state/constant_init.h"
#include "game/state/knock_out_state.h"
#include "game/state/monitor_state.h"
#include "game/vehicles/car_ai_control.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::MonitorState;
namespace GameState = kelvane::GameState;

constexpr int kPlayer = 0;                       // rider 0 of a step: the player's bike
constexpr float kCheckPoint[] = {10, 50, 90};    // z of the checkpoint volumes
constexpr float kStretchEnd[] = {20, 60, 100};  // z of their end volumes

class KnockOut : public GameTest {
 protected:
  KnockOut() : GameTest(nullptr, {.physics = true}) {}
  void SetUp() override {
    for (int c = 0; c < 3; ++c) {
      Volume("CheckPoint_" + std::to_string(c + 1), "CheckPoint", kCheckPoint[c]);
      Volume("CheckPointEnd_" + std::to_string(c + 1), "CheckPointEnd", kStretchEnd[c]);
    }
    // Left over from an earlier race: the riders' start clears them.
    Constant_Init::checkCount = 3;
    Constant_Init::checkPointCount = 2;
    kelvane::KnockOutState::arrivals = {{1, 2}};
    for (int i = 0; i <= 4; ++i) {
      kv::GameObject* r = world.CreateObject(i == kPlayer ? "PlayerCar" : "ComputerCar-" + std::to_string(i));
      r->SetActive(false);
      r->transform().SetPosition(Lane(i, 0));
      r->AddComponent<kv::Rigidbody>()->useGravity = false;
      r->AddComponent<kv::BoxCollider>();
      if (i == kPlayer) {
        r->AddComponent<kelvane::PlayerFall>();
      } else {
        r->AddComponent<kelvane::CarAIControl>();
        r->AddComponent<kelvane::SpawnEnemyBike>()->carIndex = i - 1;
      }
      r->SetActive(true);
    }
    kelvane::VehicleSelection::totalCars = 5;
    MonitorState::isKnockOut = true;
    MonitorState::totalOpponent = 4;
    Constant_Init::gameState = GameState::kRacing;
    Ticks(2);
  }

  void Volume(const std::string& name, const std::string& tag, float z) {
    kv::GameObject* v = world.CreateObject(name);
    v->SetTag(tag);
    v->transform().SetPosition({0, 0, z});
    auto* box = v->AddComponent<kv::BoxCollider>();
    box->size = {40, 6, 2};
    box->isTrigger = true;
  }
  static kv::Vec3 Lane(int rider, float z) { return {-7.5f + 3.0f * static_cast<float>(rider), 0, z}; }
  kv::GameObject* Rider(int i) const { return world.Find(i == kPlayer ? "PlayerCar" : "ComputerCar-" + std::to_string(i)); }
  void At(int i, float z) {
    if (kv::GameObject* r = Rider(i)) r->transform().SetPosition(Lane(i, z));  // a knocked-out rider is gone
    Ticks(2);
  }
  // Into checkpoint `c` (from 0), and out through the end of its stretch.
  void Arrive(int i, int c) {
    At(i, kCheckPoint[c] - 4);
    At(i, kCheckPoint[c]);
    At(i, kStretchEnd[c]);
    At(i, kStretchEnd[c] + 4);
  }
  std::vector<int> StillIn() const {
    std::vector<int> in;
    for (int i = 1; i <= 4; ++i)
      if (Rider(i)) in.push_back(i);
    return in;
  }

};

struct OrderCase {
  const char* name;
  std::vector<std::array<int, 2>> arrivals;  // {rider, checkpoint} in the order they happen
  std::vector<int> stillIn;                  // computer riders left at the end
  int knockedOut;                            // riders knocked out
  std::vector<std::string> shown;            // the announcements, by rider number (two at once show the latest)
};

class KnockOutOrder : public KnockOut, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(KnockOutOrder, TheLastStillInToReachEachCheckpointIsOut) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(Constant_Init::checkPointCount, 0);  // cleared at the riders' start
  std::vector<std::string> out;
  for (const auto& [rider, checkpoint] : c.arrivals) {
    Arrive(rider, checkpoint);
    if (Constant_Init::knockOut) out.push_back(Constant_Init::knockedOutCarName);
    Constant_Init::knockOut = false;
  }
  std::vector<std::string> want;
  for (const std::string& n : c.shown) want.push_back("Opponent " + n + " Knocked Out");
  EXPECT_EQ(out, want);
  EXPECT_EQ(StillIn(), c.stillIn);
  EXPECT_EQ(Constant_Init::checkPointCount, c.knockedOut);
  EXPECT_EQ(MonitorState::knouckOutOpponent, c.knockedOut);
  EXPECT_EQ(MonitorState::totalOpponent, 4 - c.knockedOut);
  EXPECT_EQ(MonitorState::noOfOppReached, 0);  // everyone has left the stretches, the knocked-out too
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_EQ(world.Find("CheckPoint_1")->tag(), c.knockedOut == 0 ? "CheckPoint" : "Untagged");
}

INSTANTIATE_TEST_SUITE_P(
    Races, KnockOutOrder,
    ::testing::Values(
        // The fifth at the first checkpoint, then the fourth at the second.
        OrderCase{"FifthThenFourth",
                  {{1, 0}, {kPlayer, 0}, {3, 0}, {4, 0}, {2, 0}, {1, 1}, {3, 1}, {kPlayer, 1}, {4, 1}},
                  {1, 3},
                  2,
                  {"2", "4"}},
        // The leader reaches the second checkpoint before the last rider reaches
        // the first: it is not taken for the fifth arrival there.
        OrderCase{"ALeaderAlreadyAtTheNextCheckpointStaysIn",
                  {{1, 0}, {kPlayer, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 0}, {kPlayer, 1}, {3, 1}},
                  {1, 3, 4},
                  1,
                  {"2"}},
        // A straggler a whole stretch behind: when it is out at the first
        // checkpoint, the second already has all the others, and its last is out too.
        OrderCase{"AStragglerOutLetsTheNextCheckpointDecideAtOnce",
                  {{1, 0}, {2, 0}, {kPlayer, 0}, {3, 0}, {kPlayer, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}},
                  {1, 2},
                  2,
                  {"3"}},
        OrderCase{"NobodyOutWhileOneIsStillToCome", {{1, 0}, {2, 0}, {kPlayer, 0}, {3, 0}}, {1, 2, 3, 4}, 0, {}}),
    [](const ::testing::TestParamInfo<OrderCase>& p) { return std::string(p.param.name); });

TEST_F(KnockOut, ARiderBackInTheCheckPointBeforeItsEndIsCountedOnce) {
  At(1, kCheckPoint[0]);
  At(1, kCheckPoint[0] - 5);  // rolls back out of the volume
  At(1, kCheckPoint[0]);
  EXPECT_EQ(Constant_Init::checkCount, 1);
  EXPECT_EQ(MonitorState::noOfOppReached, 1);
}

// Every opponent still racing reaches the checkpoint before the player: the
// player is out at once, with nobody else eliminated, and the race is lost.
TEST_F(KnockOut, EveryOpponentBeforeThePlayerLosesTheRaceAtOnce) {
  for (int i = 1; i <= 3; ++i) Arrive(i, 0);
  EXPECT_FALSE(Constant_Init::knockOut);
  Arrive(4, 0);
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "You Are Knocked Out");
  EXPECT_EQ(StillIn(), (std::vector<int>{1, 2, 3, 4}));
  Arrive(kPlayer, 0);  // arriving afterwards changes nothing
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_EQ(StillIn(), (std::vector<int>{1, 2, 3, 4}));
}

// While the player is off the bike, arrivals count but the player's fate
// waits for the race to run again: first a loss, then a win.
TEST_F(KnockOut, ACheckpointReachedWhileCrashedDecidesOnceBackOnTheBike) {
  Constant_Init::gameState = GameState::kCrashing;
  for (int i = 1; i <= 4; ++i) Arrive(i, 0);
  Ticks(3);
  EXPECT_EQ(Constant_Init::gameState, GameState::kCrashing);
  Constant_Init::gameState = GameState::kRacing;  // the put-back rider rides on
  Ticks(1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
}

TEST_F(KnockOut, WithTwoLeftThePlayerFirstWinsAndACrashedArrivalCountsToo) {
  kelvane::VehicleSelection::totalCars = 3;  // riders 3 and 4 stay on the grid
  MonitorState::totalOpponent = 2;
  Arrive(1, 0);
  Constant_Init::gameState = GameState::kCrashing;
  Arrive(kPlayer, 0);  // reached while crashed: still ahead of rider 2
  Arrive(2, 0);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "Opponent 2 Knocked Out");
  Constant_Init::knockOut = false;
  Constant_Init::gameState = GameState::kRacing;
  Arrive(kPlayer, 1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kWon);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "You Won");
  EXPECT_EQ(StillIn(), (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace kvtest
