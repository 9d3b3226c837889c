// A person at a keyboard races the levels: the scripted key rider of
// support/key_driver.h steers and brakes by key presses only, reacting to the
// route, and continues from the crash alert with Return. Level 1 must be a
// race such a rider finishes with hardly a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "levels/level_fixture.h"
#include "support/key_driver.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::MonitorState;

struct KeyRace {
  bool finished = false;
  bool won = false;
  int place = 0;
  int crashes = 0;
  double seconds = 0;
  double pressesPerSecond = 0;
  double glancesPerSecond = 0;  // times a second it pressed, let go or held on
};

class KeyRaces : public LevelTest {
 protected:
  KeyRace Race(int level, uint32_t seed) {
    world.Seed(seed);
    // The next race as the result panel's Retry gives it: the level loaded again over the overlay.
    if (opened_) Load("level_" + std::to_string(level));
    else Open(level);
    opened_ = true;
    KeyDriver driver(world, seed);
    KeyRace r;
    // Frames of 1/60 s, as a display gives them; the crash alert holds game time still, so count frames too.
    for (int frame = 0; frame < 60 * 400 && !Decided(); ++frame) {
      Frames(1);
      driver.Frame();
    }
    r.finished = Decided();
    r.won = Constant_Init::gameState == kelvane::GameState::kWon;
    r.place = Constant_Init::playerPosition;
    r.crashes = MonitorState::currentCrashCount;
    r.seconds = driver.drivenSeconds();
    r.pressesPerSecond = driver.PressesPerSecond();
    r.glancesPerSecond = driver.GlancesPerSecond();
    return r;
  }
  bool opened_ = false;
};

TEST_F(KeyRaces, LevelOneIsFinishedWithAtMostTwoCrashesOverTenSeeds) {
  int crashes = 0;
  std::string log;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const KeyRace r = Race(1, seed);
    log += "seed " + std::to_string(seed) + ": place " + std::to_string(r.place) + ", crashes " +
           std::to_string(r.crashes) + ", presses/s " + std::to_string(r.pressesPerSecond) + "\n";
    EXPECT_TRUE(r.finished) << "seed " << seed;
    // A person's pace: 10 to 25 key actions a second, never more presses than that.
    EXPECT_GE(r.glancesPerSecond, 10.0) << "seed " << seed;
    EXPECT_LE(r.glancesPerSecond, 25.0) << "seed " << seed;
    EXPECT_LE(r.pressesPerSecond, 25.0) << "seed " << seed;
    crashes += r.crashes;
  }
  EXPECT_LE(crashes, 2) << log;
}

// The table of places and crashes on levels 1 to 3 (run it by name with
// --gtest_also_run_disabled_tests).
TEST_F(KeyRaces, DISABLED_TableOfPlacesAndCrashes) {
  std::printf("level  seed  place  crashes  won  time(s)  presses/s  actions/s\n");
  for (int level = 1; level <= 3; ++level)
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      const KeyRace r = Race(level, seed);
      std::printf("%5d  %4u  %5d  %7d  %3s  %7.1f  %9.1f  %9.1f\n", level, seed, r.place, r.crashes,
                  r.won ? "yes" : "no", r.seconds, r.pressesPerSecond, r.glancesPerSecond);
    }
}

}  // namespace
}  // namespace kvtest
