// The catch-up flags a computer rider's SpawnEnemyBike sets from its lead
// over the player, and the real levels' riders wired for crashes, catch-up
// and knock-outs.
#include <gtest/gtest.h>

#include <string>

#include "game/crashes/enemy_fall.h"
#include "game/crashes/enemy_hit_walls.h"
#include "game/crashes/enemy_visibility.h"
#include "game/crashes/spawn_enemy_bike.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/car_ai_control.h"
#include "game/vehicles/kit/car_controller.h"
#include "platform/core/game_object.h"
#include "platform/graphics/components.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::CarController;
using kelvane::Constant_Init;
using kelvane::SpawnEnemyBike;

// Feeds SpawnEnemyBike hand-set distances and reads its choice back from three CarController
// flags, then checks the same parts on the riders of a loaded level. The input travels through
// statics in Constant_Init: the player's distance, and a slot for the rider picked by carIndex. A
// frame turns their difference into one flag. The enemyBehindFlag mark outlives the frame, so the
// order of calls within a test matters. The level test follows the choice one step further, to the
// top speed the car ends up with.
enum class Pace { Near, FarAhead, FarBehind };

class CatchUp : public GameTest {
 protected:
  void SetUp() override {
    kv::GameObject* r = world.CreateObject("ComputerCar-3");
    r->SetActive(false);
    car = r->AddComponent<CarController>();
    driver = r->AddComponent<kelvane::CarAIControl>();
    spawner = r->AddComponent<SpawnEnemyBike>();
    spawner->carIndex = 2;
    r->SetActive(true);
    // The player stays at 1000 here, so a lead of 70 is written as 1070 in the rider's slot.
    Constant_Init::playerDistanceCrossed = 1000;
  }
  // One frame with the rider `lead` world units ahead of the player.
  Pace At(float lead, bool boost = false) {
    Constant_Init::cPlayerDistanceCrossed[2] = 1000 + lead;
    driver->booster = boost;
    Frames(1);
    // The flags add up as integers. Without this check the choice below would hide a second flag,
    // and would report FarBehind when none is set.
    EXPECT_EQ(car->isNear + car->isFarAhead + car->isFarBehind, 1) << "exactly one flag";
    return car->isNear ? Pace::Near : car->isFarAhead ? Pace::FarAhead : Pace::FarBehind;
  }
  CarController* car = nullptr;
  kelvane::CarAIControl* driver = nullptr;
  SpawnEnemyBike* spawner = nullptr;
};

TEST_F(CatchUp, SeventyAheadIsFarAheadAndAHundredBehindIsFarBehind) {
  const struct {
    float lead;
    Pace pace;
  } rows[] = {{0, Pace::Near},       {69.9f, Pace::Near},  {70, Pace::FarAhead},
              {500, Pace::FarAhead}, {-99.9f, Pace::Near}, {-100, Pace::FarBehind}};
  for (const auto& row : rows) {
    // A far-behind row sets the mark, which would hold the row after it at FarBehind. Clearing it
    // keeps the rows independent of their order.
    spawner->enemyBehindFlag = false;
    EXPECT_EQ(At(row.lead), row.pace) << row.lead;
  }
}

TEST_F(CatchUp, AFallenBehindRiderKeepsTheFarBehindSpeedUntilItLeadsByMoreThanRand) {
  EXPECT_EQ(At(-150), Pace::FarBehind);
  EXPECT_TRUE(spawner->enemyBehindFlag);
  const float margin = spawner->rand;  // drawn anew on falling behind
  EXPECT_GE(margin, 3);
  EXPECT_LE(margin, 11);
  EXPECT_EQ(margin, static_cast<float>(static_cast<int>(margin)));  // a whole number
  EXPECT_EQ(At(-50), Pace::FarBehind);
  EXPECT_EQ(At(0), Pace::FarBehind);
  EXPECT_EQ(At(margin), Pace::FarBehind);  // leading by rand is not enough
  EXPECT_TRUE(spawner->enemyBehindFlag);
  // With a rand of 5, a lead of 5 keeps the mark, 5.5 clears it but still runs this frame as
  // FarBehind, and the next frame at 5.5 is Near.
  EXPECT_EQ(At(margin + 0.5f), Pace::FarBehind);  // the mark clears after this frame's choice
  EXPECT_FALSE(spawner->enemyBehindFlag);
  EXPECT_EQ(At(margin + 0.5f), Pace::Near);
}

TEST_F(CatchUp, ABoostingRiderRunsFarBehindAndKeepsItsMark) {
  EXPECT_EQ(At(0, true), Pace::FarBehind);
  EXPECT_EQ(At(200, true), Pace::FarBehind);
  EXPECT_EQ(At(-200), Pace::FarBehind);
  // 50 is above the largest margin, 11, so without the boost this frame would clear the mark.
  EXPECT_EQ(At(50, true), Pace::FarBehind);
  EXPECT_TRUE(spawner->enemyBehindFlag);  // a boost never clears the mark
  // With no boost and no lead, only the surviving mark can still give FarBehind.
  EXPECT_EQ(At(0), Pace::FarBehind);
}

// The real level: every computer rider carries the four parts, wired.
class LevelRivals : public GameTest {
 protected:
  LevelRivals() : GameTest(nullptr, {.physics = true}) {}
  void SetUp() override {
    Load("level_1");
    Frames(2);
  }
};

TEST_F(LevelRivals, EveryRiderIsWiredAndItsTopSpeedFollowsThePlayersLead) {
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "ComputerCar-" + std::to_string(i);
    SCOPED_TRACE(name);
    kv::GameObject* r = world.Find(name);
    ASSERT_NE(r, nullptr);
    auto* spawner = r->GetComponent<SpawnEnemyBike>();
    auto* hit = r->GetComponent<kelvane::EnemyHitWalls>();
    ASSERT_TRUE(spawner && hit && r->GetComponent<kelvane::EnemyFall>());
    // The lead is looked up by carIndex, so it must name the same rider as the tracker's own
    // index.
    EXPECT_EQ(spawner->carIndex, r->GetComponent<kelvane::WaypointProgressTracker>()->carIndex);
    EXPECT_EQ(spawner->computer_car_name, name);
    EXPECT_EQ(r->GetComponent<kelvane::CarAIControl>()->enemyHitScript, hit);
    ASSERT_NE(hit->Car, nullptr);
    auto* seen = hit->Car->GetComponent<kelvane::EnemyVisibility>();
    ASSERT_NE(seen, nullptr);
    // The body reports whether it is in view, and must report to its own rider's spawner, since
    // that decides the put-back.
    EXPECT_EQ(seen->spawnEnemyBikeScript, spawner);
    ASSERT_NE(hit->carRenderer(), nullptr);
    EXPECT_EQ(hit->enemyMat, std::vector<std::string>{hit->body});
    EXPECT_TRUE(graphics->Material(hit->blast));
    EXPECT_TRUE(graphics->Material(hit->tyre));
    ASSERT_TRUE(hit->exp);
    EXPECT_EQ(hit->exp->name, "explosion");
    ASSERT_NE(hit->root, nullptr);
    // The thrown rider stays hidden until a crash shows it.
    EXPECT_FALSE(hit->root->activeSelf());
    EXPECT_NE(hit->animControllerScript, nullptr);
  }
  kv::GameObject* contact = world.Find("PlayerCar/PlayerCollider");
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(contact->tag(), "PlayerCollider");
  auto* box = contact->GetComponent<kv::BoxCollider>();
  ASSERT_NE(box, nullptr);
  // A trigger reports the touch that knocks a rider off without pushing either bike.
  EXPECT_TRUE(box->isTrigger);

  // Racing, with the player far ahead of the field: every rider gets the
  // far-behind top speed; level with it, the scene's top speed.
  Constant_Init::gameState = kelvane::GameState::kRacing;
  Constant_Init::playerDistanceCrossed = 5000;
  Ticks(3);
  for (int i = 1; i <= 4; ++i) {
    auto* car = world.Find("ComputerCar-" + std::to_string(i))->GetComponent<CarController>();
    EXPECT_EQ(car->MaxSpeed, car->farBehindTopSpeed) << i;
  }
  // The first half left every rider marked. Uncleared, the mark would hold the far-behind speed
  // until the lead passed rand.
  for (int i = 1; i <= 4; ++i)
    world.Find("ComputerCar-" + std::to_string(i))->GetComponent<SpawnEnemyBike>()->enemyBehindFlag = false;
  // With the player at 0, a rider's lead is its own distance, which must still be under 70 to
  // count as near.
  Constant_Init::playerDistanceCrossed = 0;
  Ticks(3);
  for (int i = 1; i <= 4; ++i) {
    auto* car = world.Find("ComputerCar-" + std::to_string(i))->GetComponent<CarController>();
    EXPECT_EQ(car->MaxSpeed, car->sceneTopSpeed) << i;
  }
}

}  // namespace
}  // namespace kvtest
