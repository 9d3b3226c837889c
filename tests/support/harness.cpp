/*
 * Resets the game's shared state before and after each test, and keeps the log off stderr while
 * the fixture lives.
 */
#include "support/harness.h"

#include <cstdlib>
#include <filesystem>

#include "game/state/game_state.h"
#include "platform/core/log.h"

namespace kvtest {

std::string AssetDir() { return KELVANE_ASSET_DIR; }

WorldTest::WorldTest() {
  kelvane::ResetGameState();
  kv::log::SetStderr(false);
  world.scenes().SetContentRoot(AssetDir());
}

WorldTest::~WorldTest() {
  kelvane::ResetGameState();
  kv::log::SetStderr(true);
}

}  // namespace kvtest
