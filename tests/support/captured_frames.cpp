/*
 * Switches drawing on for just the frame being captured and off again before reading it back; the
 * destructor leaves drawing on for whatever uses the graphics afterwards.
 */
#include "support/captured_frames.h"

#include <gtest/gtest.h>

namespace kvtest {

CapturedFrames::CapturedFrames(kv::World& world, kv::Graphics& graphics) : world_(world), graphics_(graphics) {
  graphics_.SetDrawing(false);
}

CapturedFrames::~CapturedFrames() { graphics_.SetDrawing(true); }

bool CapturedFrames::Next(kv::render::Image& out, double dt) {
  graphics_.SetDrawing(true);
  world_.Frame(dt);
  graphics_.SetDrawing(false);
  const bool read = graphics_.renderer().Capture(out);
  EXPECT_TRUE(read) << "no frame to read back";
  return read;
}

}  // namespace kvtest
