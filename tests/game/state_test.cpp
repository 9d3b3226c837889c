/*
 * Checks the state the game keeps between scenes and runs. A reset must return the static race
 * fields to their start-up values, store keys must keep their exact spelling, a developer
 * component may wipe the store only when switched on, and a stored value must merge correctly with
 * one from a session that could not read the save.
 */
#include <gtest/gtest.h>

#include "game/state/constant_init.h"
#include "game/state/delete_all_keys.h"
#include "game/state/game_state.h"
#include "game/state/keys.h"
#include "game/state/monitor_state.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::MonitorState;

TEST(GameState, ResetRestoresTheStartUpValues) {
  // Fields are dirtied first, so a reset that did nothing would fail the checks below.
  Constant_Init::gameState = kelvane::GameState::kWon;
  Constant_Init::cPlayerDistanceCrossed[2] = 40;
  Constant_Init::knockedOutCarName = "You Won";
  MonitorState::gameStatus = kelvane::GameStatus::kPaused;
  MonitorState::arrangedPos[1] = 3;
  kelvane::ResetGameState();
  EXPECT_EQ(Constant_Init::gameState, -1);
  EXPECT_EQ(Constant_Init::playerPosition, 5);
  EXPECT_EQ(Constant_Init::noOfCars, 5);
  EXPECT_EQ(Constant_Init::selectedColor, 3);
  EXPECT_EQ(Constant_Init::positiontrackerlength, 300);
  EXPECT_EQ(Constant_Init::LevelSelection, 1);
  EXPECT_EQ(Constant_Init::cPlayerDistanceCrossed[2], 0);
  EXPECT_TRUE(Constant_Init::knockedOutCarName.empty());
  EXPECT_EQ(MonitorState::gameStatus, 0);
  EXPECT_EQ(MonitorState::arrangedPos[1], 0);
  EXPECT_EQ(MonitorState::delegateObject, nullptr);
}

// The spelling is part of the save format: progress stored under one key is not found under
// another.
TEST(GameState, KeysWriteLevelNumbersInDecimal) {
  EXPECT_EQ(kelvane::keys::Mission(12), "Mission-12");
  EXPECT_EQ(kelvane::keys::Stars(3), "stars_3");
  EXPECT_EQ(kelvane::keys::BestTime(1), "bestTime_1");
  EXPECT_EQ(kelvane::keys::AreaLevel(1, 1), "A-1-L-1");
}

class DeveloperReset : public WorldTest {};

TEST_F(DeveloperReset, ClearsTheStoreOnlyWhenSwitchedOn) {
  world.store().SetInt("Mission-1", 1);
  world.CreateObject("off")->AddComponent<kelvane::DeleteAllKeys>();
  EXPECT_EQ(world.store().GetInt("Mission-1", 0), 1);
  kv::GameObject* on = world.CreateObject("on");
  // Inactive before the component is added, so its creation callback waits until the switch can be
  // set.
  on->SetActive(false);
  on->AddComponent<kelvane::DeleteAllKeys>()->deleteAllKeys = true;
  on->SetActive(true);  // creation callback runs here, with the switch set
  EXPECT_EQ(world.store().GetInt("Mission-1", 0), 0);
}

}  // namespace
}  // namespace kvtest

#include "game/state/progress_merge.h"

namespace {

// A session that could not read the save reconciles with it by these rules.
TEST(ProgressMerge, KeepsWhatWasEarnedOnEitherSide) {
  // Stars, missions and crashes keep the larger value (12 and 3 give 12, not 15). Best times keep
  // the smaller, but 0 means no time yet, so 4100 against 0 stays 4100. SelectedLevel takes the
  // session's value even when lower.
  struct Case {
    const char* key;
    int32_t disk, session;
    std::optional<int32_t> kept;
  } cases[] = {
      {"stars_4", 3, 1, 3},        {"stars_4", 1, 2, 2},
      {"Mission-7", 1, 0, 1},      {"Mission-7", 0, 1, 1},
      {"bestTime_2", 4100, 3900, 3900}, {"bestTime_2", 4100, 0, 4100}, {"bestTime_2", 0, 5000, 5000},
      {"crashCount", 12, 3, 12},   {"SelectedLevel", 9, 2, 2},
      {"music", 2, 1, std::nullopt},  // a first-run default written blind: the file's setting stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(kelvane::MergeStoredProgress(c.key, c.disk, c.session), c.kept) << c.key << " " << c.disk << " " << c.session;
}

}  // namespace
