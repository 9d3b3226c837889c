// Runs a world from the command line: opens the store and the log in the
// data folder, loads the first scene and drives frames until asked to stop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/world.h"

namespace kv {

struct RunOptions {
  std::string contentRoot;           // folder with scenes/ and templates/
  std::string startScene;            // scene to load first; empty = build index 0
  std::string dataDir;               // per-user folder for the store and log; empty = the default
  bool headless = false;             // no window, GL or audio; frames as fast as the machine allows
  std::optional<double> seconds;     // quit after this many seconds of game time
  std::optional<uint32_t> seed;      // fixes every random draw
  double headlessFrameTime = 0.01;   // seconds of real time one headless frame stands for
};

enum ExitCode { kExitOk = 0, kExitUsage = 2, kExitContent = 3 };

class Runner {
 public:
  explicit Runner(RunOptions options);
  ~Runner();

  // Sets up the store, log, world and the first scene. Returns kExitOk or
  // kExitContent (with the message logged).
  int Boot();
  // Runs frames until the seconds run out or the world asks to quit.
  int Run();

  World& world() { return *world_; }
  const RunOptions& options() const { return options_; }
  // Called after Boot set up the world, before the first scene loads
  // (the game puts its own services and state in place here).
  std::function<void(Runner&)> onBoot;
  // Called once a frame after the frame ran; return false to stop.
  std::function<bool(Runner&)> afterFrame;

 private:
  RunOptions options_;
  std::unique_ptr<World> world_;
};

}  // namespace kv
