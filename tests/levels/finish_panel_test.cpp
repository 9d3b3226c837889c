// A finished race always reaches its result panel, however it ends: here a
// head-to-head race that the rival wins while the player lies in a crash.
#include <gtest/gtest.h>

#include "game/race/crash_alert.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/vehicles/autopilot.h"
#include "game/vehicles/kit/car_controller.h"
#include "levels/level_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/components.h"
#include "support/wall_ahead.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::Monitor;
namespace GameState = kelvane::GameState;
namespace GameStatus = kelvane::GameStatus;

class FinishPanel : public LevelTest {};

TEST_F(FinishPanel, TheRivalFinishingWhileThePlayerIsDownShowsTheLosePanelAndItStays) {
  Open(2);
  // A slow bike: the rival leads all the way round.
  auto* car = Player()->GetComponent<kelvane::CarController>();
  const auto slow = [&] { car->MaxSpeed = 22; };
  const float lap = [&] { Frames(1); return Constant_Init::TotalTrackLength; }();
  ASSERT_TRUE(Ride([&] { return Constant_Init::cPlayerDistanceCrossed[0] > lap - 20; }, 120, slow));
  ASSERT_EQ(Constant_Init::gameState, GameState::kRacing);
  // Into a wall a few metres ahead, just before the rival reaches the finish.
  PutWallAhead(world, Player()->transform(), 6.0f);
  Player()->GetComponent<kelvane::Autopilot>()->SetEnabled(false);
  ASSERT_TRUE(TicksUntil([] { return Constant_Init::gameState == GameState::kCrashing; }, 2));
  ASSERT_TRUE(TicksUntil([] { return Constant_Init::gameState == GameState::kLost; }, 1.9))
      << "the rival finishes while the rider is down";
  // The lose panel comes up (over open doors) and the crash alert does not.
  auto* alert = world.FindObjectOfType<kelvane::ButtonHandler>();
  ASSERT_TRUE(TicksUntil([] { return Monitor::gameStatus == GameStatus::kLost; }, 5,
                         [&] { EXPECT_FALSE(alert->Shown()); }));
  Frames(40);  // the doors slide open
  EXPECT_TRUE(Active("Overlay/GameLooseMenu"));
  EXPECT_LT(world.Find("Overlay/LeftFrame")->transform().position().x, 0.0f) << "the doors slid off the panel";
  EXPECT_GT(world.Find("Overlay/RightFrame")->transform().position().x, 1280.0f);
  TicksUntil([] { return false; }, 10, [&] { EXPECT_FALSE(alert->Shown()); });
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_TRUE(Monitor::gameStatus == GameStatus::kLost || Monitor::gameStatus == GameStatus::kLostResultsShown);
}

}  // namespace
}  // namespace kvtest
