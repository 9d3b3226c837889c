// The player's bike control on a real bike: the throttle and brake rules,
// the lap count and the race end, the booster, and tilt or axis steering.
#include <algorithm>
#include <cmath>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/track/race_timer.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"
#include "player_bike/player_bike_fixture.h"

namespace kvtest {
namespace {

using kelvane::CarUserControl;
using kelvane::Constant_Init;
namespace GameState = kelvane::GameState;
using kelvane::MonitorState;

// The three values are set to the opposite of what the start should leave, so the checks pass only
// if the first step changed them. The event name is built from the level, so level 4 must give
// "Startlevel_4".
TEST_F(PlayerBikeTest, StartReportsTheLevelAndEnablesTheHud) {
  Constant_Init::LevelSelection = 4;
  kelvane::TimeGUI::timeEnable = false;
  kelvane::JumpGUI::jumpEnable = false;
  MonitorState::oneOnOn_Flag = 2;
  Ticks(1);
  EXPECT_TRUE(kelvane::TimeGUI::timeEnable);
  EXPECT_TRUE(kelvane::JumpGUI::jumpEnable);
  EXPECT_EQ(MonitorState::oneOnOn_Flag, 0);
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_EQ(analytics.events()[0].status, kv::ProgressionStatus::kStart);
  EXPECT_EQ(analytics.events()[0].name, "Startlevel_4");
}

TEST_F(PlayerBikeTest, FullThrottleWithoutTheAcceleratorAndNotDrivenBeforeTheStart) {
  Constant_Init::gameState = GameState::kNotStarted;
  bool flameOn = false, flameOff = false;  // the start flicker blinks the exhaust
  // Each step records whether the exhaust is on or off by setting the matching flag. Both flags
  // must end up true, which proves blinking without depending on the exact rhythm.
  for (int i = 0; i < 200; ++i) {
    Ticks(1);
    (control->exhaust1->gameObject().activeSelf() ? flameOn : flameOff) = true;
  }
  EXPECT_TRUE(flameOn && flameOff);
  EXPECT_LT(std::abs(car->CurrentSpeed), 0.5f) << "the countdown does not drive the bike";
  Constant_Init::gameState = GameState::kRacing;
  RunFor(6);
  // The threshold of 30 sits below the normal top speed of 35, so the bike has to get close to
  // full speed with no key pressed.
  EXPECT_GT(car->CurrentSpeed, 30.0f);
  EXPECT_FLOAT_EQ(car->AccelInput, 1.0f);
  // Shown speed: from the speed measured by the previous drive call, which the step hands to the rider.
  EXPECT_EQ(Constant_Init::playerCarSpeed, static_cast<int>(control->forwardSteer * 3));
  EXPECT_TRUE(control->ride);
  EXPECT_TRUE(control->riding2);
  EXPECT_TRUE(control->fov);
  EXPECT_TRUE(control->shakeCamera);
  EXPECT_TRUE(control->smoke->activeSelf()) << "dust while accelerating";
  EXPECT_TRUE(control->exhaust1->gameObject().activeSelf());
  EXPECT_FALSE(control->exhaust3->gameObject().activeSelf()) << "the booster flame only while boosted";
}

TEST_F(PlayerBikeTest, TheBrakeOnlyBitesAboveTwoThirdsOfTopSpeed) {
  // The normal top speed is 35, so the brake threshold is 35 / 1.5, about 23.33.
  const float twoThirds = 35.0f / 1.5f;
  // Held from a standstill: full throttle until two thirds of the top speed, then the bike is held there.
  ASSERT_TRUE(input.InjectKey("down", true));
  float fastest = 0;
  bool braked = false;
  for (int i = 0; i < 1000; ++i) {
    // Speed is sampled before the step because the throttle and brake values read afterwards were
    // chosen during that step, when the bike was still at about this speed.
    const float before = car->CurrentSpeed;
    Ticks(1);
    fastest = std::max(fastest, car->CurrentSpeed);
    // The margin of 1 leaves the switch-over itself unchecked: full throttle and no brake are
    // required only below about 22.33.
    if (before < twoThirds - 1) {
      ASSERT_FLOAT_EQ(car->AccelInput, 1.0f) << "brake held at speed " << before;
      ASSERT_FLOAT_EQ(car->BrakeInput, 0.0f);
    }
    braked = braked || car->BrakeInput > 0;
  }
  EXPECT_TRUE(CarUserControl::breakFlag);
  EXPECT_TRUE(braked);
  // With the key held, the bike may overshoot to at most about 24.83, and it must finish above
  // about 20.33 rather than being braked to a stop.
  EXPECT_LT(fastest, twoThirds + 1.5f);
  EXPECT_GT(car->CurrentSpeed, twoThirds - 3.0f);

  // Let go, reach the top speed, then brake hard: it slows.
  ASSERT_TRUE(input.InjectKey("down", false));
  // 33 is well above the 23.33 threshold, so the next key press has to brake at once.
  ASSERT_TRUE(RunUntilSpeed(33, 8));
  EXPECT_FALSE(CarUserControl::breakFlag);
  ASSERT_TRUE(input.InjectKey("down", true));
  RunFor(0.5);
  EXPECT_GT(car->BrakeInput, 0.9f);
  EXPECT_TRUE(control->frontBreak);
  EXPECT_LT(car->CurrentSpeed, 31.0f);
}

TEST_F(PlayerBikeTest, OneLapRaceEndsAtTheLapLengthLessEighteen) {
  struct Case {
    int position;
    int raceState;
  };
  // Positions 3 and 4 straddle the boundary between winning and losing: the first three places
  // win, later ones lose.
  for (Case c :
       {Case{1, GameState::kWon}, Case{3, GameState::kWon}, Case{4, GameState::kLost}, Case{5, GameState::kLost}}) {
    SCOPED_TRACE(c.position);
    Constant_Init::gameState = GameState::kRacing;
    Constant_Init::playerPosition = c.position;
    // All four cases run on one bike, so what the previous finish changed has to be put back. The
    // finish sets mobileInputFlag, and without clearing it the check below would pass on a
    // leftover value.
    control->executeOnce = true;
    CarUserControl::mobileInputFlag = false;
    // 981 is one unit short of the finish at 1000 - 18 = 982, so the race must still be running
    // after this step.
    Constant_Init::playerDistanceCrossed = 981;
    Ticks(1);
    EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
    Constant_Init::playerDistanceCrossed = 982;
    Ticks(1);
    EXPECT_EQ(Constant_Init::gameState, c.raceState);
    EXPECT_EQ(Constant_Init::lapCount, 1);
    EXPECT_TRUE(CarUserControl::mobileInputFlag);
    Constant_Init::playerDistanceCrossed = 0;
  }
}

TEST_F(PlayerBikeTest, ThreeLapsCountAndTheRaceWindsDownAfterTheEnd) {
  Constant_Init::noOfLaps = 3;
  RunFor(3);  // moving, dust on
  ASSERT_TRUE(control->smoke->activeSelf());
  // Each pair brackets a threshold. Laps change 18 short of each thousand, at 982 and 1982, while
  // halfWay turns on at 500 in the first lap and then stays on.
  const struct {
    float distance;
    int lap;
    bool halfWay;
  } steps[] = {{499, 1, false}, {500, 1, true},  {981, 1, true}, {982, 2, true},
               {1981, 2, true}, {1982, 3, true}, {2981, 3, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.distance);
    Constant_Init::playerDistanceCrossed = s.distance;
    Ticks(1);
    EXPECT_EQ(Constant_Init::lapCount, s.lap);
    EXPECT_EQ(control->halfWay, s.halfWay);
    EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  }
  EXPECT_FALSE(world.Find("StartBanner")) << "the finish banner replaces the start banner half-way";
  EXPECT_TRUE(world.Find("FinishBanner"));

  // The third lap ends at 3000 - 18 = 2982. The lap count stays at 3 here because the race ends
  // instead of starting another lap.
  Constant_Init::playerDistanceCrossed = 2982;
  Ticks(1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kWon);
  EXPECT_FALSE(control->smoke->activeSelf());
  EXPECT_FALSE(control->water->activeSelf());
  // No more drive calls: the speed winds down by one unit per step.
  const float atEnd = car->CurrentSpeed;
  // Five steps take off five units, so the bike needs spare speed or it could reach zero and spoil
  // the exact difference checked below.
  ASSERT_GT(atEnd, 10.0f);
  Ticks(5);
  EXPECT_NEAR(car->CurrentSpeed, atEnd - 5, 1e-3);
  EXPECT_FALSE(control->exhaust1->gameObject().activeSelf());
  EXPECT_EQ(Constant_Init::lapCount, 3);
}

TEST_F(PlayerBikeTest, ALostRaceStaysLostAndTheHeadToHeadLossApplies) {
  // The first step runs the start code, which resets oneOnOn_Flag to 0, so it has to happen before
  // the flag is set further down.
  Ticks(1);
  Constant_Init::gameState = GameState::kLost;  // time up
  // 990 is past the one-lap finish at 982, so this checks that crossing the line cannot overwrite
  // a loss already decided.
  Constant_Init::playerDistanceCrossed = 990;
  Ticks(1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_TRUE(CarUserControl::mobileInputFlag);

  // Head to head: the opponent got there first.
  Constant_Init::gameState = GameState::kRacing;
  // Back at distance 0 the finish line cannot end the race, so the loss can come only from the
  // head-to-head flag.
  Constant_Init::playerDistanceCrossed = 0;
  MonitorState::isOneOnOneRace = true;
  MonitorState::oneOnOn_Flag = kelvane::OneOnOne::kOpponentFirst;
  Ticks(1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_EQ(MonitorState::oneOnOn_Flag, kelvane::OneOnOne::kLossApplied);
}

TEST_F(PlayerBikeTest, ASecondBoosterDoesNotStackAndTheTopSpeedReturnsAfterEightSeconds) {
  // Starting near the normal top speed of 35 lets the bike pass it within the three boosted
  // seconds below.
  ASSERT_TRUE(RunUntilSpeed(33, 8));
  control->booster = true;
  Ticks(1);
  EXPECT_TRUE(control->speedPower);
  EXPECT_FLOAT_EQ(car->MaxSpeed, 50.0f);
  RunFor(3);
  control->booster = true;  // a second pickup while boosted
  Ticks(1);
  // The first booster raised the limit from 35 to 50, and the second must leave it at 50 rather
  // than add another 15.
  EXPECT_FLOAT_EQ(car->MaxSpeed, 50.0f);
  EXPECT_GT(car->CurrentSpeed, 36.0f) << "the raised top speed lets the bike go faster";
  EXPECT_TRUE(control->exhaust3->gameObject().activeSelf());
  EXPECT_TRUE(control->effect2->gameObject().activeSelf());
  RunFor(4.8);  // 7.8 s into the first booster
  EXPECT_TRUE(control->speedPower);
  RunFor(0.4);  // past 8 s: the first routine ends it
  EXPECT_FALSE(control->speedPower);
  EXPECT_FLOAT_EQ(car->MaxSpeed, 35.0f);
  EXPECT_FALSE(control->exhaust3->gameObject().activeSelf());
  // The second pickup came about 3 s in, so its own 8 s end at about 11 s, and this run reaches
  // about 11.7 s. The limit must still be 35, not lowered a second time.
  RunFor(3.5);  // the second routine ends too
  EXPECT_FLOAT_EQ(car->MaxSpeed, 35.0f);
  EXPECT_LE(car->CurrentSpeed, 35.0f + 1e-3f);
}

TEST_F(PlayerBikeTest, DesktopSteersWithTheHorizontalAxis) {
  // This tilt points left, against the key pressed below, so a bike that used it would not end up
  // on the right.
  input.InjectAccelerometer(kv::Vec3(-0.5f, -0.85f, 0));  // ignored off phones
  RunFor(2);
  ASSERT_TRUE(input.InjectKey("right", true));
  RunFor(1);
  EXPECT_GT(car->steerAngle(), 1.0f);
  EXPECT_GT(control->inputSteer, 0.9f);
  EXPECT_GT(bike->transform().position().x, 0.5f) << "turned right";
}

TEST_F(PlayerBikeTest, PhonesSteerByTilt) {
  input.SetPlatform(kv::PlatformKind::kAndroid);
  input.InjectAccelerometer(kv::Vec3(0.2f, -0.98f, 0));
  // Key and tilt oppose each other, which separates their effects: the wheel angle must follow the
  // tilt to the right while inputSteer follows the key towards -1.
  ASSERT_TRUE(input.InjectKey("left", true));  // on a phone the axis only leans the rider
  RunFor(2);
  // A raw tilt of 0.2 comes out as 0.35 in tempPos.x, so the steering value is not the sensor
  // reading itself.
  EXPECT_NEAR(control->tempPos.x, 0.35f, 1e-3);
  EXPECT_GT(car->steerAngle(), 0.5f);
  EXPECT_LT(control->inputSteer, -0.9f);
  EXPECT_GT(bike->transform().position().x, 0.5f) << "turned right with the tilt";

  // The left key is still held, so a wheel that returns to straight also shows that the axis adds
  // nothing to the steering on a phone.
  input.InjectAccelerometer(kv::Vec3(0.04f, -1, 0));  // inside the dead zone
  RunFor(1);
  EXPECT_NEAR(control->tempPos.x, 0.0f, 1e-3);
  EXPECT_NEAR(car->steerAngle(), 0.0f, 0.1f);
}

}  // namespace
}  // namespace kvtest
