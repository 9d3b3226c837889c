// The overlay as drawn: offscreen frames of "Essential" checked by pixels,
// only the captured frames drawn.
#include <gtest/gtest.h>

#include "game/race/monitor.h"
#include "support/captured_frames.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

namespace GameStatus = kelvane::GameStatus;
using kelvane::Monitor;

class MonitorPixels : public GameTest {
 protected:
  MonitorPixels() : GameTest(OffscreenRenderer()) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
    Load("Essential");
    Advance(0.6);  // the doors have slid open
  }
  // Runs the next frame, drawn, and keeps it in `frame`.
  void Capture() { ASSERT_TRUE(captured.Next(frame)); }
  // Colour of the captured frame at a point in pixels from the bottom-left.
  kv::Color At(int x, int y) const { return frame.At(x, frame.height - 1 - y); }
  CapturedFrames captured{world, *graphics};
  kv::render::Image frame;
};

enum class Tint { kSky, kBlue, kGreen, kRed, kDark };

// Panels are told apart by their hue; the dimmed backdrop and the doors are
// dark and nearly grey.
Tint Classify(const kv::Color& c) {
  if (c.r > 0.75f && c.g > 0.75f && c.b > 0.75f) return Tint::kSky;  // the pale clear colour
  if (c.b - c.r > 0.1f && c.b >= c.g) return Tint::kBlue;
  if (c.g - c.r > 0.1f && c.g > c.b) return Tint::kGreen;
  if (c.r - c.g > 0.1f && c.r > c.b) return Tint::kRed;
  return std::max({c.r, c.g, c.b}) < 0.5f ? Tint::kDark : Tint::kSky;
}

TEST_F(MonitorPixels, EachScreenStatusDrawsItsPanelAndNoOther) {
  struct Case {
    int status;
    Tint centreLeft;  // inside the centred panels, away from their texts
    Tint hudCorner;   // inside the race HUD's position panel
  } cases[] = {
      {GameStatus::kIdle, Tint::kSky, Tint::kSky},
      {GameStatus::kRacing, Tint::kSky, Tint::kBlue},
      {GameStatus::kPaused, Tint::kBlue, Tint::kSky},
      {GameStatus::kWon, Tint::kGreen, Tint::kDark},
      {GameStatus::kLost, Tint::kRed, Tint::kDark},
  };
  for (const Case& c : cases) {
    Monitor::gameStatus = c.status;
    Frames(1);
    Capture();
    SCOPED_TRACE(c.status);
    EXPECT_EQ(Classify(At(380, 300)), c.centreLeft);
    EXPECT_EQ(Classify(At(40, 650)), c.hudCorner);
  }
}

TEST_F(MonitorPixels, ClosedDoorsCoverTheScreen) {
  Monitor::gameStatus = GameStatus::kRacing;
  Monitor::delegateObject->closeDoor();
  Advance(0.6 - 1.0 / 60);
  Capture();  // 0.6 s after the doors began to close
  EXPECT_EQ(Classify(At(100, 100)), Tint::kDark);
  EXPECT_EQ(Classify(At(1180, 620)), Tint::kDark);
}

}  // namespace
}  // namespace kvtest
