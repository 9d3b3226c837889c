// Routines and the clocks under the time scales the game uses: 1 (racing),
// 0.001 (paused) and 0.000001 (crash alert).
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "support/harness.h"

namespace kvtest {
namespace {

// Each wait writes down the clock it resumed at. The fields start at -1, a time neither clock
// reaches, so a value below zero means "still waiting".
struct Waiter : kv::Component {
  double resumedAtGame = -1;
  double resumedAtReal = -1;
  int steps = 0;
  kv::Routine WaitGame(double s) {
    co_await kv::WaitForSeconds(s);
    resumedAtGame = time().time;
  }
  kv::Routine WaitReal(double s) {
    co_await kv::WaitForSecondsRealtime(s);
    resumedAtReal = time().realtimeSinceStartup;
  }
  // With Child this counts progress in steps: 1 before the child starts, 2 after its frame wait, 3
  // once the frame count reaches 5, 4 when control is back here.
  kv::Routine Chain() {
    ++steps;
    co_await Child();
    ++steps;
  }
  kv::Routine Child() {
    co_await kv::NextFrame();
    ++steps;
    co_await kv::WaitUntil([this] { return time().frameCount >= 5; });
    ++steps;
  }
};

class Routines : public WorldTest {
 protected:
  // The base fixture is built before this initialiser runs, so the world is already there to
  // create the object in.
  Waiter* w = world.CreateObject("w")->AddComponent<Waiter>();
};

TEST_F(Routines, GameTimeWaitResumesInTheFirstFrameAtOrAfterItsEnd) {
  w->StartCoroutine(w->WaitGame(1.0));
  // 59 frames add up to about 0.983 s, just short of the wait.
  for (int i = 0; i < 59; ++i) world.Frame(1.0 / 60.0);
  EXPECT_LT(w->resumedAtGame, 0);
  world.Frame(1.0 / 60.0);  // the 60th frame ends exactly at 1 s
  EXPECT_NEAR(w->resumedAtGame, 1.0, 1e-9);
}

TEST_F(Routines, PausedTimeScaleFreezesGameWaitsAndFixedStepsButNotRealWaits) {
  world.time().timeScale = 0.001;
  w->StartCoroutine(w->WaitGame(0.005));  // 5 s of real time at 0.001
  w->StartCoroutine(w->WaitReal(1.0));
  const int64_t steps0 = world.time().fixedStepCount;
  // 240 frames are 4 s real but only 0.004 s of game time, under the 0.005 s wait. The real-time
  // wait ignores the scale and ends within one frame of 1 s.
  for (int i = 0; i < 60 * 4; ++i) world.Frame(1.0 / 60.0);  // 4 s real
  EXPECT_LT(w->resumedAtGame, 0);
  EXPECT_GE(w->resumedAtReal, 1.0 - 1e-9);
  EXPECT_LT(w->resumedAtReal, 1.0 + 1.0 / 60.0 + 1e-9);
  EXPECT_EQ(world.time().fixedStepCount, steps0);  // no fixed step before 10 s real
  // Game time is now 0.006 s, past the wait but still under one fixed step of 0.01 s.
  for (int i = 0; i < 60 * 2; ++i) world.Frame(1.0 / 60.0);  // 6 s real
  EXPECT_GT(w->resumedAtGame, 0);
  for (int i = 0; i < 60 * 5; ++i) world.Frame(1.0 / 60.0);  // 11 s real: one step
  EXPECT_EQ(world.time().fixedStepCount, steps0 + 1);
}

TEST_F(Routines, CrashAlertTimeScaleKeepsTheRaceFrozen) {
  world.time().timeScale = 0.000001;
  w->StartCoroutine(w->WaitGame(0.01));
  w->StartCoroutine(w->WaitReal(2.0));
  // 7200 frames at this scale make 0.00012 s of game time, far from both the 0.01 s wait and the
  // first fixed step.
  for (int i = 0; i < 60 * 120; ++i) world.Frame(1.0 / 60.0);  // two minutes real
  EXPECT_LT(w->resumedAtGame, 0);
  EXPECT_EQ(world.time().fixedStepCount, 0);
  EXPECT_NEAR(w->resumedAtReal, 2.0, 1.0 / 60.0 + 1e-9);
  world.time().timeScale = 1;
  world.Advance(0.02);
  EXPECT_GT(w->resumedAtGame, 0);
}

TEST_F(Routines, FixedStepsFollowScaledTimeWithACapPerFrame) {
  world.Frame(0.05);
  EXPECT_EQ(world.time().fixedStepCount, 5);
  // Ten seconds would be 1000 steps; the cap lets through 0.25 s, which is 25.
  world.Frame(10.0);  // a hitch counts as maximumDeltaTime
  EXPECT_EQ(world.time().fixedStepCount, 5 + 25);
  world.time().timeScale = 2;
  // 0.05 s at double speed is 0.1 s of game time, hence 10 steps.
  world.Frame(0.05);
  EXPECT_EQ(world.time().fixedStepCount, 5 + 25 + 10);
}

TEST_F(Routines, AwaitingARoutineRunsItAsAChild) {
  w->StartCoroutine(w->Chain());
  EXPECT_EQ(w->steps, 1);
  world.Frame(0.01);
  EXPECT_EQ(w->steps, 2);  // next frame
  while (world.time().frameCount < 5) world.Frame(0.01);
  EXPECT_EQ(w->steps, 4);  // the parent carries on in the frame its child ends
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, RoutinesEndWithTheirComponentAndCanBeStopped) {
  kv::RoutineId id = w->StartCoroutine(w->WaitGame(1));
  EXPECT_TRUE(world.IsRoutineRunning(id));
  // Stopping takes effect at once, with no frame in between.
  w->StopCoroutine(id);
  EXPECT_FALSE(world.IsRoutineRunning(id));
  w->StartCoroutine(w->WaitGame(1));
  // Here nobody stops the routine: destroying its object has to end it, checked after the frame
  // that sweeps the object.
  world.Destroy(&w->gameObject());
  world.Frame(0.01);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, APendingResultResumesTheWaiter) {
  // The routine takes its own copy by value, yet Set on this one wakes it, so copies share one
  // answer. The result goes out through a pointer, so `got` must outlive the routine.
  kv::Pending<std::string> answer;
  std::string got;
  struct Asker : kv::Component {
    kv::Routine Ask(kv::Pending<std::string> p, std::string* out) { *out = co_await p; }
  };
  auto* a = world.CreateObject("a")->AddComponent<Asker>();
  a->StartCoroutine(a->Ask(answer, &got));
  world.Frame(0.01);
  EXPECT_TRUE(got.empty());
  answer.Set("hello");
  world.Frame(0.01);
  EXPECT_EQ(got, "hello");
}

}  // namespace
}  // namespace kvtest
