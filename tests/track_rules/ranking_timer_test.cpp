// The player's place and the race timer's countdown rules.
#include <gtest/gtest.h>

#include "game/localization/strings.h"
#include "game/state/constant_init.h"
#include "game/track/race_timer.h"
#include "game/track/ranking.h"
#include "platform/ui/legacy_gui.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
namespace GameState = kelvane::GameState;

// These tests set the shared Constant_Init fields directly, run the game's own components for a
// tick or one Update, and read the results back from the same fields. Both ranking components
// write one place, and the legacy one also positions a marker for each rider. The timer counts
// down once a tick while the state is racing and sets it to lost when the time is gone. Each test
// must therefore set the state before it ticks.
class Ranking : public GameTest {};

// The expected place is one plus the slots whose distance is at or above the player's. At 80
// against {80, 0, 0, 0} that is 1 + 1 = 2, and at 81 it is 1.
TEST_F(Ranking, PlacesCountOnlyRidersStrictlyAhead) {
  struct Case {
    int bikes;
    float player;
    std::array<float, 4> riders;
    int current, legacy;  // the current UI's place, the legacy UI's
  } cases[] = {
      {5, 100, {150, 50, 120, 10}, 3, 3},
      {2, 80, {80, 0, 0, 0}, 2, 2},   // level with the only opponent: behind it
      {2, 81, {80, 0, 0, 0}, 1, 1},
      {3, 10, {20, 30, 0, 0}, 3, 3},  // absent slots count as behind once the player moved
      {5, 0, {0, 0, 0, 0}, 5, 5},
  };
  kv::GameObject* o = world.CreateObject("ranks");
  auto* current = o->AddComponent<kelvane::positiontracker1>();
  auto* legacy = o->AddComponent<kelvane::positiontracker>();
  for (const Case& c : cases) {
    Constant_Init::noOfCars = c.bikes;
    Constant_Init::playerDistanceCrossed = c.player;
    Constant_Init::cPlayerDistanceCrossed = c.riders;
    Constant_Init::gameState = GameState::kRacing;
    current->Update();
    EXPECT_EQ(Constant_Init::playerPosition, c.current) << c.bikes << " bikes, player " << c.player;
    // Both components write playerPosition, so each result is checked before the other component's
    // Update can replace it.
    legacy->Update();
    EXPECT_EQ(Constant_Init::playerPosition, c.legacy) << c.bikes << " bikes, player " << c.player;
  }
  // Outside a running race the place keeps its last value.
  Constant_Init::gameState = GameState::kWon;
  Constant_Init::playerDistanceCrossed = 0;
  current->Update();
  EXPECT_EQ(Constant_Init::playerPosition, 5);
}

TEST_F(Ranking, LegacyMarkersClimbThreeHundredPixelsOverTheRace) {
  std::vector<kv::GuiTexture*> markers;
  for (int i = 0; i < 5; ++i) markers.push_back(world.CreateObject("m")->AddComponent<kv::GuiTexture>());
  auto* legacy = world.CreateObject("bar")->AddComponent<kelvane::positiontracker>();
  legacy->CarColor = markers;
  Constant_Init::TotalTrackLength = 0;
  Constant_Init::playerDistanceCrossed = 500;
  legacy->Update();
  EXPECT_EQ(markers[4]->pixelInset.y, 0);  // no lap length: left where the scene put it
  Constant_Init::TotalTrackLength = 1000;
  Constant_Init::noOfLaps = 2;
  Constant_Init::playerDistanceCrossed = 1000.9f;
  // The first rider has covered the whole race, 1000 x 2 laps, so its marker stands at 300 + 7 =
  // 307.
  Constant_Init::cPlayerDistanceCrossed = {2000, 0, 0, 0};
  legacy->Update();
  EXPECT_EQ(markers[4]->pixelInset.y, 157);  // 300 x 1000 / 2000 + 7
  EXPECT_EQ(markers[0]->pixelInset.y, 307);
}

class Timer : public GameTest {
 protected:
  kelvane::TimeScript* Make(int m, int s, int h, bool minuteFlag, int reinit = 59) {
    kv::GameObject* o = world.CreateObject("timer");
    // The object stays inactive until its Text and start values are in place, so the timer never
    // runs with default fields.
    o->SetActive(false);
    o->AddComponent<kv::Text>();
    auto* t = o->AddComponent<kelvane::TimeScript>();
    t->min = m, t->sec = s, t->monosec = h, t->level_wise_minute_Flag = minuteFlag;
    t->reintiliazetheValueofSec = reinit;
    o->SetActive(true);
    Constant_Init::gameState = GameState::kRacing;
    return t;
  }
  std::string Shown(kelvane::TimeScript* t) { return t->textComponent->text; }
};

TEST_F(Timer, ThreeSecondsRunOutOnTheThreeHundredAndFirstTick) {
  auto* t = Make(0, 3, 0, false);
  Ticks(1);
  // The text is written before the hundredths roll over, so it shows -1 while the fields already
  // hold 2 and 100.
  EXPECT_EQ(Shown(t), "Time : 0 : 3 : -1");
  EXPECT_EQ(t->sec, 2);
  EXPECT_EQ(t->monosec, 100);
  // From 2 : 100 each second lasts 100 ticks, so the hundredths reach 0 on ticks 101, 201 and 301.
  // Only on the last is there no second left to take.
  Ticks(299);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  Ticks(1);
  EXPECT_EQ(Shown(t), "Time : 0 : 0 : 0");
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_EQ(kelvane::Constant_Strings::SECS, "0");
}

TEST_F(Timer, AMinuteIsTakenOffOnceThenTheFlagIsClear) {
  auto* t = Make(1, 0, 1, true, 30);
  Ticks(1);  // 1 : 0 : 0 -> seconds run out with a minute left
  EXPECT_EQ(t->min, 0);
  EXPECT_EQ(t->sec, 30);
  EXPECT_FALSE(t->level_wise_minute_Flag);
  Ticks(1);
  EXPECT_EQ(Shown(t), "Time : 0 : 30 : 99");
}

TEST_F(Timer, TakingAMinuteOffWhenNoneIsLeftIsTimeUp) {
  Make(0, 0, 1, true);
  Ticks(1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
}

TEST_F(Timer, ABonusAtFiftySevenSecondsCarriesIntoAMinute) {
  auto* t = Make(0, 57, 50, false);
  kelvane::TimeScript::increaseTime = true;
  Ticks(1);
  EXPECT_EQ(t->sec, 62);
  EXPECT_FALSE(kelvane::TimeScript::increaseTime);
  // The bonus alone carries nothing: 62 stands until the hundredths reach 0. Then a second comes
  // off, and 61 less 59 leaves 2 beside the new minute. The flag is set so that this minute can be
  // taken off later.
  Ticks(49);  // the hundredths run out: 61 >= 59 carries into a minute
  EXPECT_EQ(t->min, 1);
  EXPECT_EQ(t->sec, 2);
  EXPECT_TRUE(t->level_wise_minute_Flag);
}

TEST_F(Timer, ALastMomentBonusKeepsTheRaceGoingAndTheClockStopsOutsideARace) {
  auto* t = Make(0, 0, 10, false);
  Ticks(1);  // 0 : 0 : 9 left
  kelvane::TimeScript::increaseTime = true;
  Ticks(1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_GE(t->sec, 4);
  Constant_Init::gameState = GameState::kCrashed;
  const int before = t->monosec;
  Ticks(10);
  EXPECT_EQ(t->monosec, before);
}

}  // namespace
}  // namespace kvtest
