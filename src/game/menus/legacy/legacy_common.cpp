/*
 * Counts the levels in the build, tells which are open and starts one, for the classic screens
 * that share these rules.
 */
#include "game/menus/legacy/legacy_common.h"

#include <algorithm>

#include "game/audio/effects_channel.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

namespace kelvane::legacy {

int LevelCount(kv::World& world) {
  const auto& list = world.scenes().buildList();
  // Stops at the first gap: with level_1, level_2 and level_4 in the build the count is 2.
  int n = 0;
  while (std::find(list.begin(), list.end(), "level_" + std::to_string(n + 1)) != list.end()) ++n;
  return n;
}

bool LevelOpen(kv::World& world, int level) {
  return level == 1 || world.store().GetInt(keys::Mission(level), 0) == 1;
}

bool StartLevel(kv::World& world, int level) {
  const std::string name = "level_" + std::to_string(level);
  // Checked first, so a missing level leaves the selection and the music unchanged.
  if (world.scenes().BuildIndexOf(name) < 0) {
    kv::Log("no scene " + name + " in the build");
    return false;
  }
  Constant_Init::LevelSelection = level;
  StopMusicForRace();
  return world.scenes().Load(name);
}

}  // namespace kelvane::legacy
