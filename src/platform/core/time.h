// The game's clocks. Game time advances by frame time x time scale; real
// time does not scale. Fixed steps of `fixedDeltaTime` run as often as the
// scaled time calls for.
#pragma once

#include <cstdint>

namespace kv {

struct Time {
  double timeScale = 1.0;            // game seconds per real second
  double deltaTime = 0.0;            // seconds of game time this frame (the fixed step inside fixed steps)
  double unscaledDeltaTime = 0.0;    // seconds of real time this frame
  double time = 0.0;                 // seconds of game time since start-up
  double unscaledTime = 0.0;         // seconds of real time since start-up, at the frame start
  double realtimeSinceStartup = 0.0; // seconds of real time since start-up
  double fixedDeltaTime = 0.01;      // seconds of game time per fixed step
  double fixedTime = 0.0;            // seconds of game time at the current fixed step
  int64_t fixedStepCount = 0;        // fixed steps run since start-up
  int64_t inputStepCount = 0;        // input steps since start-up: the fixed steps and the frames that ran none
  int64_t frameCount = 0;            // frames begun since start-up
  double maximumDeltaTime = 0.25;    // seconds: a longer frame counts as this long (spiral guard)
  bool inFixedStep = false;          // true while fixed callbacks and the physics step run
};

}  // namespace kv
