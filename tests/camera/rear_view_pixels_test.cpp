// The look-back view as drawn: offscreen frames of "level_1" during the race,
// with the look-back button held and let go, checked by pixels; only the
// captured frames are drawn.
#include <algorithm>

#include "camera/level_camera_fixture.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "support/captured_frames.h"

namespace kvtest {
namespace {

class RearViewPixels : public LevelCamera {
 protected:
  RearViewPixels() : LevelCamera(OffscreenRenderer()) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
    LoadLevel();
  }
  // Runs the next frame, drawn, and returns it.
  kv::render::Image Shot() {
    kv::render::Image img;
    EXPECT_TRUE(captured.Next(img));
    return img;
  }
  CapturedFrames captured{world, *graphics};
  // Share of the pixels of a box (pixels from the top-left) that pass `test`.
  template <class F>
  static float Share(const kv::render::Image& img, int x0, int y0, int x1, int y1, F test) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++all) hits += test(img.At(x, y)) ? 1 : 0;
    return static_cast<float>(hits) / static_cast<float>(all);
  }
  static bool Colourful(const kv::Color& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.35f; }
  static bool NearBlack(const kv::Color& c) { return std::max({c.r, c.g, c.b}) < 0.2f; }
  static bool Asphalt(const kv::Color& c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo < 0.12f && hi > 0.25f && hi < 0.75f;
  }
};

// 2.5 s into the race the bike is some 30 m down the start straight: the
// race camera shows the rider from behind, and behind the bike lie the road
// back to the start gantry and the riders chasing.
TEST_F(RearViewPixels, TheLookBackShowsTheRoadBehindInsteadOfTheRider) {
  Frames(static_cast<int>((kRaceStart + 2.5 - world.time().time) / 0.1), 0.1);
  Frames(1);
  // Boxes in pixels from the top-left of the 1280 x 720 frame.
  auto rider = [](const kv::render::Image& i) { return Share(i, 612, 392, 660, 455, Colourful); };
  auto gantry = [](const kv::render::Image& i) { return Share(i, 440, 140, 840, 190, NearBlack); };
  auto road = [](const kv::render::Image& i) { return Share(i, 300, 560, 560, 700, Asphalt); };

  const kv::render::Image forward = Shot();
  EXPECT_GT(rider(forward), 0.5f) << "the rider, from behind";
  EXPECT_LT(gantry(forward), 0.05f) << "the start gantry is behind the bike";

  kelvane::MonitorState::backCam = true;
  Frames(1);
  const kv::render::Image rear = Shot();
  ASSERT_TRUE(RearShown());
  EXPECT_LT(rider(rear), 0.15f) << "the rear view covers the race view";
  EXPECT_GT(gantry(rear), 0.2f) << "the start gantry, looking back";
  EXPECT_GT(road(rear), 0.6f) << "the road runs on behind the bike";

  kelvane::MonitorState::backCam = false;
  Frames(1);
  EXPECT_GT(rider(Shot()), 0.5f) << "back to the race view";
}
}  // namespace
}  // namespace kvtest
