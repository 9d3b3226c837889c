// Test harness: a headless world with the real content, frames advanced by
// hand, and the game's shared state reset around every test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kvtest {

// A fresh world whose content root is the game's assets folder.
class WorldTest : public ::testing::Test {
 protected:
  WorldTest();
  ~WorldTest() override;
  kv::World world;
  // Runs frames of 1/60 s for `seconds` of game time.
  void Advance(double seconds) { world.Advance(seconds); }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  // Runs whole fixed steps: one frame of exactly one step each.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) world.Frame(world.time().fixedDeltaTime);
  }
};

std::string AssetDir();

}  // namespace kvtest
