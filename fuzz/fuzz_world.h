// The world the scene and template targets read into: made once, with the
// game's content folder for the templates a scene names, and quiet.
#pragma once

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kvfuzz {

inline kv::World& SharedWorld() {
  static kv::World* world = [] {
    // KELVANE_FUZZ_LOG=1 keeps the readers' messages (to see why an input is refused).
    if (!std::getenv("KELVANE_FUZZ_LOG")) kv::log::SetStderr(false);
    auto* w = new kv::World();
    w->scenes().SetContentRoot(KELVANE_ASSET_DIR);
    return w;
  }();
  return *world;
}

// Each input's errors are its own (the world would keep every distinct one).
inline void ForgetErrors(kv::World& world) {
  world.ClearContentErrors();
  world.scenes().ClearError();
}

}  // namespace kvfuzz
