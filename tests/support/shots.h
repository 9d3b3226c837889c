// Pictures of captured frames for the docs: when KELVANE_SHOT_DIR names a
// folder, a pixel test may keep its frame there as a PNG; otherwise nothing
// is written.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/image_io.h"

namespace kvtest {

inline void KeepShot(const kv::render::Image& frame, const std::string& fileName) {
  const char* dir = std::getenv("KELVANE_SHOT_DIR");
  if (!dir || !*dir) return;
  const std::string path = std::string(dir) + "/" + fileName;
  EXPECT_TRUE(kv::render::WritePng(path, frame)) << "could not write " << path;
}

}  // namespace kvtest
