// Runs a world from the command line: opens the store and the log in the
// data folder, loads the first scene and drives frames until asked to stop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ads/ads.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/physics/physics_system.h"
#include "platform/runtime/replay.h"
#include "platform/runtime/world_assembly.h"
#include "platform/services/settings.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace kv {

struct RunOptions {
  std::string contentRoot;           // folder with scenes/ and templates/
  std::string startScene;            // scene to load first; empty = build index 0
  std::string dataDir;               // per-user folder for the store and log; empty = the default
  bool headless = false;             // no window, GL or audio; frames as fast as the machine allows
  std::optional<double> seconds;     // quit after this many seconds of unscaled game time (the sum of frame
                                     // times: a pause or the crash alert's frozen clock still counts)
  std::optional<uint32_t> seed;      // fixes every random draw
  double headlessFrameTime = 0.01;   // seconds of real time one headless frame stands for
  bool offscreen = false;            // render with no window (GL on the offscreen driver)
  bool fullscreen = false;           // start in desktop fullscreen
  int width = 1280;                  // pixels
  int height = 720;                  // pixels
  bool vsync = true;
  std::string platform = "desktop";  // desktop, android or ios: which input paths the game takes
  std::string record;                // write the run's input steps to this replay file at the end
  std::string replay;                // ride the input steps of this replay file (headless or offscreen)
  std::string screenshot;            // write a PNG of the frame at `screenshotAt`
  double screenshotAt = 0;           // seconds of game time
  bool storeDeviceLanguage = true;   // write the system's preferred language tag under "language" at boot
  std::map<std::string, std::string> settings;  // services' settings over those of settings.json
  std::string frameTimes;            // write the steady clock (ns) of every presented frame here, one a line
};

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitContent = 3, kExitInterrupted = 130 };

// SIGINT and SIGTERM end a run cleanly in every mode: the frame in progress
// finishes, the store and the log are flushed as on a normal quit. The run
// then exits 130 after SIGINT (Ctrl+C), 0 after SIGTERM (asked to quit).
void InstallStopSignals();
// The signal that asked the run to stop, 0 if none.
int StopSignal();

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
  Graphics& graphics() { return *graphics_; }
  UiSystem& ui() { return *ui_; }
  Settings& settings() { return *settings_; }
  net::Http& http() { return *http_; }
  Input& input() { return *input_; }
  const RunOptions& options() const { return options_; }
  // The game's part of the world's assembly, run by AssembleWorld right
  // after the engine's services are added (the same one the test harness
  // and the benchmarks use).
  GameAssembly assembleGame;
  uint32_t seed() const { return seed_; }
  // Called after the world is assembled, before the first scene loads (the
  // game's own checks of its content and its start-up state).
  std::function<void(Runner&)> onBoot;
  // The services this run has, as AssembleWorld takes them.
  WorldServices services() const;
  // Called once a frame after the frame ran; return false to stop.
  std::function<bool(Runner&)> afterFrame;

 private:
  bool StartServices();
  void PumpEvents();
  bool WriteFrameTimes() const;
  void FollowWindow();

  RunOptions options_;
  std::unique_ptr<World> world_;
  // Services (AssembleWorld adds them in the frame's order).
  std::unique_ptr<ReplayPlayer> replayPlayer_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::unique_ptr<Graphics> graphics_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<net::Http> http_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<ads::AdsSdk> ads_;
  std::unique_ptr<AudioSystem> audio_;
  bool windowed_ = false;  // a real window whose events we pump
  uint32_t seed_ = 0;      // the run's random seed (given or drawn)
  std::vector<int64_t> presented_;  // swap times for `frameTimes`
};

}  // namespace kv
