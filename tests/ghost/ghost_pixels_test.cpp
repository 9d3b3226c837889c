// The ghost rider as drawn, offscreen: see-through. It stands on the grid
// between the intro camera and the player's bike; the same frame is drawn
// with and without the ghost, over the bike and over the bare road. Where
// the ghost covers the bike, an opaque ghost would look the same over both;
// a blended one lets a share of the difference through. With
// KELVANE_SHOT_DIR set the frame is kept as docs/images/ghost_grid.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/ghost/ghost_files.h"
#include "ghost/ghost_fixture.h"
#include "support/captured_frames.h"
#include "support/shots.h"

namespace kvtest {
namespace {

class GhostPixels : public GhostRace {
 protected:
  GhostPixels() : GhostRace(OffscreenRenderer()) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
  }
  kv::render::Image Draw() {
    kv::render::Image frame;
    frames.Next(frame, 0);  // the same moment again
    return frame;
  }
  CapturedFrames frames{world, *graphics};  // only the captured frames are drawn
  void ShowBike(bool on) {
    for (const char* part : {"Body", "WheelFront", "WheelRear", "RiderMount"})
      for (kv::Transform* c : world.Find("PlayerCar")->transform().children())
        if (c->gameObject().name() == part) c->gameObject().SetActive(on);
  }
};

float Difference(const kv::render::Image& a, const kv::render::Image& b, size_t i) {
  float d = 0;
  for (size_t k = 0; k < 3; ++k) d += std::abs(static_cast<float>(a.rgba[i + k]) - static_cast<float>(b.rgba[i + k]));
  return d / 255.0f;
}

TEST_F(GhostPixels, TheGhostIsDrawnSeeThrough) {
  Open(1);
  // A ghost standing a little ahead of the bike and to the intro camera's side.
  kv::Transform& bike = world.Find("PlayerCar")->transform();
  kelvane::GhostRun run;
  run.level = 1;
  run.raceTime = 100;
  run.lapLength = world.FindObjectOfType<kelvane::WaypointCircuit>()->Length();
  const kelvane::GhostPose at{bike.position() + bike.rotation() * kv::Vec3(-0.9f, 0, 2.2f), bike.rotation()};
  run.poses = {at, at};
  ASSERT_TRUE(kelvane::SaveGhost(dataDir, run, RaceOf(1)));
  Open(1);
  ASSERT_TRUE(ghost->riding());
  Frames(20);
  const kv::render::Image both = Draw();
  KeepShot(both, "ghost_grid.png");
  ghost->rider->SetActive(false);
  const kv::render::Image bikeOnly = Draw();
  ShowBike(false);
  const kv::render::Image road = Draw();
  ghost->rider->SetActive(true);
  const kv::render::Image ghostOnly = Draw();
  ASSERT_EQ(both.rgba.size(), road.rgba.size());

  int covered = 0;
  std::vector<float> through;  // per pixel: how much of the bike's difference the ghost lets through
  for (size_t i = 0; i < both.rgba.size(); i += 4) {
    if (Difference(ghostOnly, road, i) < 0.15f) continue;  // no ghost here
    ++covered;
    const float behind = Difference(bikeOnly, road, i);
    if (behind > 0.6f) through.push_back(Difference(both, ghostOnly, i) / behind);
  }
  EXPECT_GT(covered, 2000) << "the ghost is drawn";
  ASSERT_GT(through.size(), 300u) << "the ghost covers the bike";
  std::nth_element(through.begin(), through.begin() + static_cast<long>(through.size() / 2), through.end());
  const float median = through[through.size() / 2];
  // One layer of the ghost lets about half through, two about a quarter; an opaque one nothing.
  EXPECT_GT(median, 0.1f) << "the bike shows through the ghost";
  EXPECT_LT(median, 0.9f) << "the ghost is more than a trace";
}

}  // namespace
}  // namespace kvtest
