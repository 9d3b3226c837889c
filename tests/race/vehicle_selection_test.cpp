/*
 * Checks that a level started without a Monitor gets exactly one when VehicleSelection goes live,
 * and that the chosen bike, camera target and race counts are set in that same step.
 */
#include <gtest/gtest.h>

#include "game/race/monitor.h"
#include "game/race/vehicle_selection.h"
#include "game/state/constant_init.h"
#include "game/vehicles/kit/auto_cam.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Monitor;

class Selection : public GameTest {};

TEST_F(Selection, ALevelOnItsOwnGetsTheOverlayAndTheChosenBikeRides) {
  // The test means something only if no Monitor exists yet.
  ASSERT_EQ(Monitor::delegateObject, nullptr);
  kv::GameObject* quad = world.CreateObject("atv");
  quad->SetActive(false);
  kv::GameObject* dirt = world.CreateObject("dirtbike");
  dirt->SetActive(false);
  auto* cam = world.CreateObject("Rig")->AddComponent<kelvane::AutoCam>();
  kv::GameObject* setup = world.CreateObject("Setup");
  // Kept inactive until its fields are filled, because activation is what reads them.
  setup->SetActive(false);
  auto* vs = setup->AddComponent<kelvane::VehicleSelection>();
  vs->atvFlag = false;
  vs->atv = quad;
  vs->dirtbike = dirt;
  vs->autoCamScript = cam;
  vs->total_bikes = 2;
  vs->levelFinishedPointNum = 7;
  setup->SetActive(true);
  ASSERT_NE(Monitor::delegateObject, nullptr);
  EXPECT_EQ(Monitor::gameStatus, kelvane::GameStatus::kRacing);
  EXPECT_TRUE(dirt->activeSelf());
  EXPECT_FALSE(quad->activeSelf());
  EXPECT_EQ(cam->target, &dirt->transform());
  EXPECT_EQ(kelvane::Constant_Init::noOfCars, 2);
  // The player starts last: with 2 bikes that is place 2, leaving 1 opponent.
  EXPECT_EQ(kelvane::Constant_Init::playerPosition, 2);
  EXPECT_EQ(Monitor::totalOpponent, 1);
  EXPECT_EQ(Monitor::levelFinishedPointNum, 7);
  Frames(1);
  EXPECT_EQ(world.FindObjectsOfType<Monitor>().size(), 1u);
}

}  // namespace
}  // namespace kvtest
