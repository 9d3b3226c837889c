// A race's programs are compiled while its scene loads, behind the loading
// frame: the frames of the race, from its first to the racing after the go,
// compile none.
#include <gtest/gtest.h>

#include "support/captured_frames.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

class SceneWarmUp : public GameTest {
 protected:
  SceneWarmUp() : GameTest(OffscreenRenderer(), kRaceServices) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
  }
  CapturedFrames captured{world, *graphics};
};

TEST_F(SceneWarmUp, NoRaceFrameCompilesAProgram) {
  Load("level_1");
  kv::render::Image frame;
  // The first frame (the intro cameras over the grid), the countdown, and
  // the racing after the go (5 s), with the riders' exhaust and dust.
  for (double at : {0.0, 2.0, 5.5, 7.0}) {
    if (world.time().time < at) Frames(static_cast<int>((at - world.time().time) / 0.1 + 0.5), 0.1);
    ASSERT_TRUE(captured.Next(frame));
    EXPECT_EQ(graphics->renderer().Stats().programsBuilt, 0) << "at " << world.time().time << " s";
    EXPECT_GT(graphics->renderer().Stats().drawCalls, 0);
  }
}

}  // namespace
}  // namespace kvtest
