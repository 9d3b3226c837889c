// Starts the game on a runner: the game's own state and services.
#pragma once

#include <optional>
#include <string>

#include "game/results/race_time.h"
#include "platform/runtime/runner.h"

namespace kelvane {

struct BootOptions {
  std::optional<int> level;  // race this level straight away
  bool autoplay = false;     // the autopilot rides the player's bike; print the result and quit
  bool campaign = false;     // with autoplay: play the road from the main menu, in order, from the saved progress
  int lastLevel = 0;         // the campaign stops once this level is won (0: the last level)
  double autoplayLimit = 900;  // seconds of game time after which an unfinished autoplay race gives up
  double crashWait = 0;        // seconds the autopilot waits at each crash alert before continuing
};


std::string LevelSceneName(int level);
// N for the scene "level_N", 0 for any other.
int LevelOfScene(const std::string& scene);
// Boots and runs; returns the process exit status.
int RunGame(kv::RunOptions run, const BootOptions& boot);

}  // namespace kelvane
