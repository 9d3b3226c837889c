// The computer riders at the knock-out checkpoints: four riders moved by
// hand through two checkpoint stretches (a "CheckPoint" volume, then its
// "CheckPointEnd" volume) in a five-bike knock-out race. The player's own
// contacts are not part of this fixture: the player's arrival and departure
// are played by hand on the shared counters, the way the player's bike adds
// to them (Constant_Init::checkCount, Monitor::plrReached).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/crashes/spawn_enemy_bike.h"
#include "game/race/vehicle_selection.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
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
using kelvane::SpawnEnemyBike;

constexpr float kCheckPoint1 = 10, kEnd1 = 20, kCheckPoint2 = 50, kEnd2 = 60;  // z of the volumes

class KnockOut : public GameTest {
 protected:
  void SetUp() override {
    world.AddSubsystem(&physics);
    Volume("CheckPoint1", "CheckPoint", kCheckPoint1);
    Volume("CheckPointEnd1", "CheckPointEnd", kEnd1);
    Volume("CheckPoint2", "CheckPoint", kCheckPoint2);
    Volume("CheckPointEnd2", "CheckPointEnd", kEnd2);
    // Left over from an earlier race: the riders' start clears them.
    Constant_Init::checkCount = 3;
    Constant_Init::checkPointCount = 2;
    for (int i = 1; i <= 4; ++i) {
      kv::GameObject* r = world.CreateObject("ComputerCar-" + std::to_string(i));
      r->SetActive(false);
      r->transform().SetPosition(Lane(i, 0));
      r->AddComponent<kv::Rigidbody>()->useGravity = false;
      r->AddComponent<kv::BoxCollider>();
      r->AddComponent<kelvane::CarAIControl>();
      r->AddComponent<SpawnEnemyBike>()->carIndex = i - 1;
      r->SetActive(true);
      riders[static_cast<size_t>(i - 1)] = r;
    }
    kelvane::VehicleSelection::totalCars = 5;
    MonitorState::isKnockOut = true;
    MonitorState::totalOpponent = 4;
    Constant_Init::gameState = kelvane::GameState::kRacing;
    kelvane::JCBridge::OnLevelCompleted.Subscribe([this](bool won) { completed.push_back(won); });
    Ticks(2);
  }
  ~KnockOut() override { world.RemoveSubsystem(&physics); }

  void Volume(const std::string& name, const std::string& tag, float z) {
    kv::GameObject* v = world.CreateObject(name);
    v->SetTag(tag);
    v->transform().SetPosition({0, 0, z});
    auto* box = v->AddComponent<kv::BoxCollider>();
    box->size = {40, 6, 2};
    box->isTrigger = true;
  }
  static kv::Vec3 Lane(int rider, float z) { return {-7.5f + 3.0f * static_cast<float>(rider), 0, z}; }
  kv::GameObject* Rider(int i) const { return world.Find("ComputerCar-" + std::to_string(i)); }
  void At(int i, float z) {
    Rider(i)->transform().SetPosition(Lane(i, z));
    Constant_Init::cPlayerDistanceCrossed[static_cast<size_t>(i - 1)] = z;  // its progress, as its tracker would publish
    Ticks(2);
  }
  // Into the checkpoint volume, and through the end volume beyond it.
  void Arrive(int i, float checkPoint) { At(i, checkPoint); }
  void Pass(int i, float end) {
    At(i, end - 5);
    At(i, end);
    At(i, end + 10);
  }
  static void PlayerArrives() {
    ++Constant_Init::checkCount;
    MonitorState::plrReached = true;
  }
  static void PlayerLeaves() { MonitorState::plrReached = false; }

  kv::PhysicsSystem physics;
  std::array<kv::GameObject*, 4> riders{};
  std::vector<bool> completed;  // LevelCompleted calls
};

TEST_F(KnockOut, FiveBikesTheLastToArriveIsOutAndTheCountStartsAgain) {
  EXPECT_EQ(Constant_Init::checkCount, 0);
  EXPECT_EQ(Constant_Init::checkPointCount, 0);

  // First checkpoint: rider 1, the player, riders 3 and 4, then rider 2, the fifth.
  Arrive(1, kCheckPoint1);
  PlayerArrives();
  Arrive(3, kCheckPoint1);
  Arrive(4, kCheckPoint1);
  EXPECT_EQ(Constant_Init::checkCount, 4);
  EXPECT_FALSE(Constant_Init::knockOut);
  Arrive(2, kCheckPoint1);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "Opponent 2 Knocked Out");
  EXPECT_TRUE(Constant_Init::knockOut);
  EXPECT_EQ(Constant_Init::checkCount, 0);
  EXPECT_EQ(Constant_Init::checkPointCount, 1);
  EXPECT_EQ(MonitorState::totalOpponent, 3);
  EXPECT_EQ(MonitorState::knouckOutOpponent, 1);
  EXPECT_EQ(Rider(2), nullptr);  // destroyed with its components
  EXPECT_EQ(world.Find("CheckPoint1")->tag(), "Untagged");

  for (int i : {1, 3, 4}) Pass(i, kEnd1);
  PlayerLeaves();
  EXPECT_EQ(MonitorState::noOfOppReached, 0);  // the eliminated rider left the stretch too
  Constant_Init::knockOut = false;

  // Second checkpoint: riders 1 and 3, the player, then rider 4, the fourth.
  Arrive(1, kCheckPoint2);
  Arrive(3, kCheckPoint2);
  EXPECT_NE(Constant_Init::knockedOutCarName, "You Are Knocked Out");  // rider 4 is still behind the player
  PlayerArrives();
  EXPECT_FALSE(Constant_Init::knockOut);
  Arrive(4, kCheckPoint2);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "Opponent 4 Knocked Out");
  EXPECT_EQ(Constant_Init::checkPointCount, 2);
  EXPECT_EQ(MonitorState::totalOpponent, 2);
  EXPECT_EQ(MonitorState::knouckOutOpponent, 2);
  EXPECT_EQ(Rider(4), nullptr);
  ASSERT_NE(Rider(1), nullptr);
  ASSERT_NE(Rider(3), nullptr);

  Advance(1.0);
  EXPECT_NE(MonitorState::gameStatus, kelvane::GameStatus::kLost);
  EXPECT_TRUE(completed.empty());
}

TEST_F(KnockOut, EveryOpponentInTheStretchBeforeThePlayerShowsTheLosePanel) {
  for (int i = 1; i <= 3; ++i) Arrive(i, kCheckPoint1);
  EXPECT_FALSE(Constant_Init::knockOut);
  Arrive(4, kCheckPoint1);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "You Are Knocked Out");
  EXPECT_TRUE(Constant_Init::knockOut);
  for (int i = 1; i <= 4; ++i) EXPECT_NE(Rider(i), nullptr);  // four of five arrived: nobody is out
  Advance(0.25);
  EXPECT_NE(MonitorState::gameStatus, kelvane::GameStatus::kLost);
  EXPECT_TRUE(completed.empty());
  Advance(0.25);
  EXPECT_EQ(MonitorState::gameStatus, kelvane::GameStatus::kLost);
  EXPECT_EQ(completed, std::vector<bool>{false});
  EXPECT_EQ(Constant_Init::gameState, kelvane::GameState::kRacing);  // the race state is left alone
}

// A player who has ridden through the stretch before the others reach it is
// ahead of them all, not behind: nobody knocks the leader out.
TEST_F(KnockOut, ALeaderPastTheStretchIsNotKnockedOut) {
  Constant_Init::playerDistanceCrossed = kEnd1 + 50;  // through the checkpoint and its end
  for (int i = 1; i <= 4; ++i) Arrive(i, kCheckPoint1);
  EXPECT_NE(Constant_Init::knockedOutCarName, "You Are Knocked Out");
  Advance(0.5);
  EXPECT_NE(MonitorState::gameStatus, kelvane::GameStatus::kLost);
  EXPECT_TRUE(completed.empty());
}

TEST_F(KnockOut, ARiderBackInTheCheckPointBeforeItsEndIsCountedOnce) {
  Arrive(1, kCheckPoint1);
  At(1, kCheckPoint1 - 5);  // rolls back out of the volume
  Arrive(1, kCheckPoint1);
  EXPECT_EQ(Constant_Init::checkCount, 1);
  EXPECT_EQ(MonitorState::noOfOppReached, 1);
  Pass(1, kEnd1);
  EXPECT_EQ(MonitorState::noOfOppReached, 0);
  EXPECT_FALSE(Rider(1)->GetComponent<SpawnEnemyBike>()->checkReached);
  Arrive(1, kCheckPoint2);  // the next checkpoint counts again
  EXPECT_EQ(Constant_Init::checkCount, 2);
}

}  // namespace
}  // namespace kvtest
