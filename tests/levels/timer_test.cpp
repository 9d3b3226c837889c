// The countdown clock of the time trials (level 3 and the others): frozen until the go step,
// one hundredth per physics step after it, shown on the overlay's time label,
// and a race lost on time stays lost when the bike then reaches the lap end.
#include <gtest/gtest.h>

#include "game/crashes/hit_walls.h"
#include "game/localization/strings.h"

#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/track/race_timer.h"
#include "game/vehicles/car_user_control.h"
#include "levels/level_fixture.h"
#include "platform/ui/widgets.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::Monitor;
using kelvane::TimeScript;
namespace GameState = kelvane::GameState;
namespace GameStatus = kelvane::GameStatus;
namespace keys = kelvane::keys;

struct ClockCase {
  const char* name;
  int min, sec, monosec;  // -1: the scene's own start values
  bool minuteFlag;
  bool bonusFirst;        // a time pickup in the first racing step
  int ticks;              // racing steps run
  const char* label;      // the time label after the last one
  int state;
};

class Clock : public LevelTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(Clock, TicksFromTheGoStepOnTheTimeLabel) {
  const ClockCase& c = GetParam();
  Open(3);
  auto* clock = Get<TimeScript>("RaceTimer");
  ASSERT_NE(clock, nullptr);
  if (c.min >= 0) {
    clock->min = c.min, clock->sec = c.sec, clock->monosec = c.monosec;
    clock->level_wise_minute_Flag = c.minuteFlag;
  }
  const int startHundredths = clock->monosec;
  // Nobody steers: the bike ends up against a wall, which must not throw the
  // rider off and hold the clock behind the crash alert.
  Get<kelvane::HitWalls>("PlayerCar")->SetEnabled(false);
  for (kv::GameObject* token : world.FindGameObjectsWithTag("Time")) world.Destroy(token);  // no bonus on the way
  ASSERT_TRUE(TicksUntil(Racing, 6));
  EXPECT_EQ(clock->monosec, startHundredths);  // frozen through the countdown
  kv::Text* label = nullptr;
  if (kv::Transform* t = Monitor::delegateObject->transform().Find("GameplayInterface/TimeText"))
    label = t->gameObject().GetComponent<kv::Text>();
  ASSERT_NE(label, nullptr);
  if (c.bonusFirst) TimeScript::increaseTime = true;
  Ticks(c.ticks - 1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  Ticks(1);
  EXPECT_EQ(label->text, c.label);
  EXPECT_EQ(Constant_Init::gameState, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    LevelThree, Clock,
    ::testing::Values(
        // 1 : 40 : 0 with a minute to take off: 41 seconds run out on step 4001, the minute goes.
        ClockCase{"TheClockTakesItsMinute", 1, 40, 0, true, false, 4002, "Time : 0 : 59 : 99", GameState::kRacing},
        ClockCase{"ThreeSecondsRunOutOnStep301", 0, 3, 0, false, false, 301, "Time : 0 : 0 : 0", GameState::kLost},
        // 57 + 5 bonus seconds carry into a minute when the hundredths run out on step 50.
        ClockCase{"ABonusAtFiftySevenCarries", 0, 57, 50, false, true, 51, "Time : 1 : 2 : 99", GameState::kRacing}),
    [](const ::testing::TestParamInfo<ClockCase>& p) { return std::string(p.param.name); });

TEST_F(Clock, TheCountdownShowsTheClocksStartNotAnEmptyOrAnEarlierRacesTime) {
  kelvane::Constant_Strings::MINS = kelvane::Constant_Strings::SECS = kelvane::Constant_Strings::MONOSECS = "0";  // as a race lost on time leaves them
  Open(3);
  Frames(30);
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  kv::Transform* t = Monitor::delegateObject->transform().Find("GameplayInterface/TimeText");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->gameObject().GetComponent<kv::Text>()->text, "Time : 0 : 53 : 0");
}

class LostOnTime : public LevelTest {};

TEST_F(LostOnTime, StaysLostAtTheLapEnd) {
  Constant_Init::LevelSelection = 3;
  Open(3);
  auto* clock = Get<TimeScript>("RaceTimer");
  clock->min = 0, clock->sec = 10, clock->monosec = 0, clock->level_wise_minute_Flag = false;
  ASSERT_TRUE(Ride(Decided, 20));
  ASSERT_EQ(Constant_Init::gameState, GameState::kLost);
  auto* bike = Get<kelvane::CarUserControl>("PlayerCar");
  ASSERT_TRUE(bike->executeOnce);
  bike->gameEnd = true;  // the bike rolls into the end trigger
  Ticks(2);
  EXPECT_FALSE(bike->executeOnce);  // the lap end was applied ...
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);  // ... to a race already lost
  Advance(2.2);
  EXPECT_TRUE(Monitor::gameStatus == GameStatus::kLost || Monitor::gameStatus == GameStatus::kLostResultsShown)  // the panel fills (24) the frame it shows
      << Monitor::gameStatus;
  EXPECT_EQ(world.store().GetInt(keys::Stars(3), 0), 0);
  EXPECT_EQ(world.store().GetInt(keys::BestTime(3), 0), 0);
  EXPECT_EQ(world.store().GetInt(keys::Mission(4), 0), 0);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// Each time trial's limit against the autopilot's ride: a clean run beats the
// clock by seconds, a run with two falls (hurdles reached without jumping,
// a third and two thirds of the way round) runs out of time.
struct LimitCase {
  int level;
  int falls;
  int state;
};

class TimeTrialLimit : public LevelTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TimeTrialLimit, ACleanRunWinsBySecondsAndTwoFallsLose) {
  const LimitCase& c = GetParam();
  Constant_Init::LevelSelection = c.level;
  Open(c.level);
  auto* clock = Get<TimeScript>("RaceTimer");
  auto* hit = Get<kelvane::HitWalls>("PlayerCar");
  ASSERT_TRUE(clock && hit);
  Frames(1);
  const float lap = Constant_Init::TotalTrackLength;
  int fallen = 0;
  ASSERT_TRUE(Ride(Decided, 200, [&] {
    if (fallen < c.falls && Constant_Init::playerDistanceCrossed > lap * static_cast<float>(fallen + 1) / 3 && Racing()) {
      hit->jumpCollider = true;
      ++fallen;
    }
  }));
  EXPECT_EQ(fallen, c.falls);
  EXPECT_EQ(Constant_Init::gameState, c.state);
  const int left = clock->min * 60 + clock->sec;
  if (c.state == GameState::kWon) {
    EXPECT_GE(left, 2) << "won by too little";
    EXPECT_LE(left, 6) << "the limit is no threat";
  } else {
    EXPECT_EQ(left, 0);
    EXPECT_LT(Constant_Init::playerDistanceCrossed, lap - 18);  // stopped short of the line by the clock
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TimeTrialLimit,
                         ::testing::Values(LimitCase{3, 0, GameState::kWon}, LimitCase{3, 2, GameState::kLost},
                                           LimitCase{10, 0, GameState::kWon}, LimitCase{10, 2, GameState::kLost},
                                           LimitCase{15, 0, GameState::kWon}, LimitCase{15, 2, GameState::kLost},
                                           LimitCase{21, 0, GameState::kWon}, LimitCase{21, 2, GameState::kLost},
                                           LimitCase{27, 0, GameState::kWon}, LimitCase{27, 2, GameState::kLost}),
                         [](const ::testing::TestParamInfo<LimitCase>& p) {
                           return "Level" + std::to_string(p.param.level) + "Falls" + std::to_string(p.param.falls);
                         });

}  // namespace
}  // namespace kvtest
