// Pixel tests ride to the moment they look at headless and draw only the
// frames they capture. Between captures the world runs every frame in full
// (physics, game, UI, tweens, the visibility hooks), exactly as it does with
// every frame drawn: only the renderer sits idle. A capture runs the game's
// next frame with the real renderer on and reads that frame back, so what a
// test asserts on is the game's own frame at that moment.
#pragma once

#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/render/image_io.h"

namespace kvtest {

class CapturedFrames {
 public:
  // From now on `graphics` draws only the frames captured here.
  CapturedFrames(kv::World& world, kv::Graphics& graphics);
  ~CapturedFrames();
  CapturedFrames(const CapturedFrames&) = delete;
  CapturedFrames& operator=(const CapturedFrames&) = delete;

  // Runs one more frame of `dt`, drawn, and reads it into `out`. False (and
  // a test failure) when there is no frame to read: no GL here, or GL failed.
  bool Next(kv::render::Image& out, double dt = 1.0 / 60.0);

 private:
  kv::World& world_;
  kv::Graphics& graphics_;
};

}  // namespace kvtest
