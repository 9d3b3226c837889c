// The road through the screens: a level started from the list, its result
// saved under its own number, Next to the following level, and Home from
// every panel and alert back to the main menu with time running.
#include <gtest/gtest.h>

#include <functional>

#include "game/menus/level_progress.h"
#include "game/menus/level_scroll.h"
#include "game/results/race_time.h"
#include "menus/menu_fixture.h"

namespace kvtest {
namespace {

// Makes whole trips through the scenes: RaceLevelOne clicks a level open from the list and waits
// out the countdown, Decide forces the outcome, and the tests then click or press keys on the
// panel that comes up. They check what has to be right after a change of scene: the stored stars
// and selected level, the static race fields and the time scale. Decide expects a race already
// under way. The last two tests load scenes directly, to watch the HUD and the stored lap setting.
class Road : public MenuTest {
 protected:
  // Starts level 1 from the level list and rides through the countdown.
  void RaceLevelOne() {
    // A win moves the stored selection on to 2, so a second call in the same test has to put 1
    // back. An unset key is left unset, as on a first start.
    if (store().GetInt(keys::kSelectedLevel, 0) != 0) store().SetInt(keys::kSelectedLevel, 1);  // the list opens on it
    Open("AreaScene");
    ClickAt({640, 360});
    ASSERT_TRUE(UntilScene("level_1"));
    // At most 40 steps of 0.25 s, ten seconds in all, so a countdown that does not end fails the
    // assert below instead of hanging the run.
    for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
    ASSERT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  }
  // The race decided: `state` with the player in `place`.
  void Decide(int state, int place) {
    // Both fields are set before a frame runs, so the game sees the outcome and the place
    // together. The four seconds after that let the panel open and finish typing its heading.
    Constant_Init::playerPosition = place;
    Constant_Init::gameState = state;
    Advance(4);
  }
  double timeScale() { return world.time().timeScale; }
};

TEST_F(Road, NextAfterAFirstWinRacesLevelTwoAndTheWinIsSavedUnderLevelOne) {
  RaceLevelOne();
  Decide(GameState::kWon, 1);
  ASSERT_TRUE(Active("Overlay/GameWinMenu"));
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kWonResultsShown);
  // First place is worth three stars. They belong under level 1 although the selection has already
  // moved on to 2, which is why level 2 must still have none.
  EXPECT_EQ(store().GetInt(keys::Stars(1), 0), 3);
  EXPECT_GT(store().GetInt(keys::BestTime(1), 0), 0);
  EXPECT_EQ(store().GetInt(keys::Stars(2), 0), 0);
  EXPECT_EQ(store().GetInt(keys::Mission(2), 0), 1);
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 2);
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/Heading"), "Winner");
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/TimeTaken"),
            "Time Taken: " + kelvane::FormatRaceTime(store().GetInt(keys::BestTime(1), 0)));
  Click("Overlay/GameWinMenu/Next");
  ASSERT_TRUE(UntilScene("level_2"));
  EXPECT_EQ(Constant_Init::LevelSelection, 2);
  EXPECT_DOUBLE_EQ(timeScale(), 1);
  Advance(1);
  EXPECT_EQ(TextOf("Overlay/GameplayInterface/LevelNum"), "Level 2");
  // A second place here is saved under level 2, not over level 1.
  for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
  Decide(GameState::kWon, 2);
  EXPECT_EQ(store().GetInt(keys::Stars(2), 0), 2);
  EXPECT_EQ(store().GetInt(keys::Stars(1), 0), 3);
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 3);
}

TEST_F(Road, RestartAfterAWinRacesTheSameLevelAndSavesUnderIt) {
  RaceLevelOne();
  Decide(GameState::kWon, 3);
  Click("Overlay/GameWinMenu/Replay");
  ASSERT_TRUE(UntilScene("level_1"));
  // The win had moved the selection on to 2. Opening a level writes that level's own number back,
  // and the second win then counts for level 1.
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 1) << "the level raced is the level played last";
  for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
  Decide(GameState::kWon, 1);
  EXPECT_EQ(store().GetInt(keys::Stars(1), 0), 3);
  EXPECT_EQ(store().GetInt(keys::Stars(2), 0), 0);
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 2);
}

TEST_F(Road, HomeFromEveryPanelReachesTheMenuWithTimeRunning) {
  const struct {
    const char* panel;
    const char* home;
    std::function<void()> open;
  } cases[] = {
      {"Overlay/PauseMenu", "Overlay/PauseMenu/Home", [this] { Click("Overlay/GameplayInterface/PauseButton"); }},
      {"Overlay/GameWinMenu", "Overlay/GameWinMenu/Home", [this] { Decide(GameState::kWon, 2); }},
      {"Overlay/GameLooseMenu", "Overlay/GameLooseMenu/Home", [this] { Decide(GameState::kLost, 5); }},
      {"CrashAlertCanvas/CrashAlert", "CrashAlertCanvas/CrashAlert/Home",
       [this] {
         // The crash is set by hand. The alert waits a moment before it opens and slows time, so
         // the half second here must be longer than that wait.
         Constant_Init::gameState = GameState::kCrashed;
         Advance(0.5);
       }},
  };
  // All cases share one world and one store, so a case also starts from what the one before it
  // left behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    RaceLevelOne();
    c.open();
    ASSERT_TRUE(Active(c.panel));
    // Only the pause menu and the crash alert are held to a standstill here. The check is a bound
    // rather than an exact 0, so a very small time scale passes too.
    if (std::string(c.panel) != "Overlay/GameWinMenu" && std::string(c.panel) != "Overlay/GameLooseMenu") {
      EXPECT_LT(timeScale(), 0.01) << "the race stands still behind it";
    }
    // A click is counted in frames, not in seconds, so it still works while time stands still.
    Click(c.home);
    ASSERT_TRUE(UntilScene("FirstScene"));
    Frames(2);
    EXPECT_DOUBLE_EQ(timeScale(), 1);
    EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);
    EXPECT_FALSE(Active("Overlay/GameplayInterface"));
    EXPECT_FALSE(Active(c.panel));
    EXPECT_TRUE(Active("Menu/MainPanel"));
    EXPECT_EQ(Monitor::alertStatus, AlertStatus::kNone);
  }
}

// The same key means Retry on the lose panel and Next on the win panel, so the three results lead
// to level 1 again, to level 2 and to the main menu.
TEST_F(Road, KeysOnTheResultPanels) {
  RaceLevelOne();
  Decide(GameState::kLost, 5);
  Key("return");  // Retry
  ASSERT_TRUE(UntilScene("level_1"));
  for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
  Decide(GameState::kWon, 1);
  Key("return");  // Next
  ASSERT_TRUE(UntilScene("level_2"));
  for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
  Decide(GameState::kLost, 2);
  Key("escape");  // Home
  EXPECT_TRUE(UntilScene("FirstScene"));
}

TEST_F(Road, NextAfterTheLastLevelGoesToTheLevelList) {
  const int last = kelvane::LevelCount(world.scenes());
  // A win writes Mission for the level after it, so setting it for each level stands for a player
  // who has got as far as the last one.
  for (int n = 1; n <= last; ++n) store().SetInt(keys::Mission(n), 1);
  store().SetInt(keys::kSelectedLevel, last);
  Open("AreaScene");
  ClickAt({640, 360});
  ASSERT_TRUE(UntilScene("level_" + std::to_string(last)));
  for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
  Decide(GameState::kWon, 1);
  // The win counts on past the end and writes Mission for a number that has no level. Next must
  // then fall back to the list, resting on the last real level.
  EXPECT_EQ(store().GetInt(keys::Mission(last + 1), 0), 1);
  Click("Overlay/GameWinMenu/Next");
  ASSERT_TRUE(UntilScene("AreaScene"));
  Frames(2);
  auto* strip = world.FindObjectOfType<kelvane::AkLevelScroll>();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->MiddleLevel(), last) << "the list rests on the last level";
}

// The HUD's text slots a level chooses: every race shows its clock from the
// go step; the place is in the top panel and not repeated in a slot.
TEST_F(Road, TheChosenHudTextsShowTheRaceClockAndThePlace) {
  Load("Essential");
  Load("level_3");
  Frames(2);
  ASSERT_TRUE(Active("Overlay/GameplayInterface/DisTime"));
  EXPECT_FALSE(Active("Overlay/GameplayInterface/DisPosition")) << "the place shows once";
  for (int i = 0; i < 40 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.25);
  // The ten characters end just after the minutes, so the check holds at whatever second of the
  // first minute it runs.
  EXPECT_EQ(TextOf("Overlay/GameplayInterface/DisTime").substr(0, 10), "Time : 00:");
  const std::string before = TextOf("Overlay/GameplayInterface/DisTime");
  Advance(1);
  const std::string after = TextOf("Overlay/GameplayInterface/DisTime");
  // The times are compared as text, which orders them rightly as long as their fields keep a fixed
  // width with leading zeros.
  EXPECT_GT(after, before) << "the clock runs";
  EXPECT_EQ(TextOf("Overlay/GameplayInterface/PositionPanel/PositionValue"),
            "Pos : " + std::to_string(Constant_Init::playerPosition) + " / " + std::to_string(Constant_Init::noOfCars));
  EXPECT_FALSE(Active("Overlay/GameplayInterface/DisKnockOut")) << "level 3 has no knock-outs";
}

TEST_F(Road, TheStoredLapSettingAppliesToALevelOpenedOnItsOwn) {
  // Stored before the load, because the level takes up its lap count as it starts.
  store().SetInt(keys::kLapCount, 3);
  Load("level_2");  // no overlay yet: the level brings it in
  Frames(2);
  EXPECT_EQ(Constant_Init::noOfLaps, 3);
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 2);
  EXPECT_EQ(Constant_Init::LevelSelection, 2);
}

}  // namespace
}  // namespace kvtest
