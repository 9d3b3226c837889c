// Starts the game on a runner: the game's own state and services.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/runner.h"

namespace kelvane {

struct BootOptions {
  std::optional<int> level;  // race this level straight away
};

std::string LevelSceneName(int level);
// Boots and runs; returns the process exit status.
int RunGame(kv::RunOptions run, const BootOptions& boot);

}  // namespace kelvane
