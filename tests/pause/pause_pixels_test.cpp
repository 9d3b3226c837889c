// The pause menu and the crash alert as drawn over a race, offscreen, by
// pixels; only the captured frames are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/race/crash_alert.h"
#include "pause/pause_fixture.h"
#include "support/captured_frames.h"

namespace kvtest {
namespace {

class PausePixels : public PauseTest {
 protected:
  PausePixels() : PauseTest(OffscreenRenderer()) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
    LoadRace();
    Advance(0.6);  // the doors have slid open
  }
  // Runs the next frame, drawn, and keeps it in `frame`.
  void Capture() { ASSERT_TRUE(captured.Next(frame)); }
  // True if the pixel (from the bottom-left) is within `tol` of `rgb` on every channel.
  bool Is(int x, int y, uint32_t rgb, float tol = 0.06f) {
    const kv::Color c = frame.At(x, frame.height - 1 - y);
    const float want[3] = {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
    const float got[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > tol) {
        ADD_FAILURE() << "at (" << x << ", " << y << ") " << c.r << " " << c.g << " " << c.b;
        return false;
      }
    return true;
  }
  bool Dark(int x, int y) {
    const kv::Color c = frame.At(x, frame.height - 1 - y);
    return std::max({c.r, c.g, c.b}) < 0.25f;
  }
  CapturedFrames captured{world, *graphics};
  kv::render::Image frame;
};

constexpr uint32_t kOrange = 0xff7a1a, kBlue = 0x2f80ed, kPurple = 0x9b5de5;

TEST_F(PausePixels, ThePauseMenuShowsItsThreeButtons) {
  Monitor::gameStatus = GameStatus::kPaused;
  Frames(1);
  Capture();
  // Left of each caption: resume, restart and home from the top.
  EXPECT_TRUE(Is(548, 400, kOrange));
  EXPECT_TRUE(Is(548, 320, kBlue));
  EXPECT_TRUE(Is(548, 240, kPurple));
  EXPECT_FALSE(Active("Overlay/GameplayInterface"));
}

TEST_F(PausePixels, TheCrashAlertStandsOverTheClosedDoors) {
  Monitor::gameStatus = GameStatus::kRacing;
  Monitor::delegateObject->closeDoor();
  Advance(0.6);
  Constant_Init::gameState = GameState::kCrashed;
  Frames(1);
  Advance(kelvane::ButtonHandler::kAlertDelay + 0.02);
  Capture();
  // Restart, continue and home along the bottom of the panel, above their captions.
  EXPECT_TRUE(Is(380, 285, kBlue));
  EXPECT_TRUE(Is(580, 285, kOrange));
  EXPECT_TRUE(Is(780, 285, kPurple));
  // The panel hides the doors' seam behind it.
  EXPECT_TRUE(Is(640, 200, 0x16203a));
  // The closed doors around the panel.
  EXPECT_TRUE(Dark(100, 100));
  EXPECT_TRUE(Dark(1180, 620));
}

}  // namespace
}  // namespace kvtest
