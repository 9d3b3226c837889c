#include "platform/runtime/runner.h"

#include "platform/runtime/open_url.h"

#include <SDL.h>
#include <signal.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/ads/desktop_ads.h"
#include "platform/core/log.h"
#include "platform/runtime/device_language.h"
#include "platform/runtime/world_assembly.h"
#include "platform/store/data_dir.h"

namespace kv {

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void OnStopSignal(int sig) { gStopSignal = sig; }
}  // namespace

void InstallStopSignals() {
  // SDL would turn them into a quit event that only a pumped window sees.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

int StopSignal() { return gStopSignal; }

Runner::Runner(RunOptions options) : options_(std::move(options)), world_(std::make_unique<World>()) {}

Runner::~Runner() {
  // Services go before the world's objects would reach them.
  world_.reset();
  recorder_.reset();
  replayPlayer_.reset();
  audio_.reset();
  analytics_.reset();
  ads_.reset();
  http_.reset();
  settings_.reset();
  ui_.reset();
  graphics_.reset();
  tweens_.reset();
  physics_.reset();
  if (input_) input_->CloseSdlDevices();
  input_.reset();
  log::CloseFile();
}

bool Runner::StartServices() {
  if (!options_.replay.empty()) {
    // The game takes each input step's record from it (World::InputStep).
    ReplayData data;
    std::string error;
    if (ReadReplayFile(options_.replay, data, error) != 0) {
      Log(error);
      return false;
    }
    replayPlayer_ = std::make_unique<ReplayPlayer>(std::move(data));
  }
  input_ = std::make_unique<Input>();
  if (auto kind = ParsePlatform(options_.platform)) input_->SetPlatform(*kind);
  input_->SetScreenSize(options_.width, options_.height);
  std::unique_ptr<render::Renderer> renderer;
  if (!options_.headless) {
    render::DeviceSettings s;
    s.width = options_.width;
    s.height = options_.height;
    s.fullscreen = options_.fullscreen;
    s.vsync = options_.vsync && !options_.offscreen;
    s.offscreen = options_.offscreen;
    s.renderFollowsWindow = !options_.offscreen;
    renderer = render::Renderer::Create(s);
    if (!renderer) {
      Log("no window or GL context could be made");
      return false;
    }
    windowed_ = !renderer->IsOffscreen();
  }
  if (windowed_) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    input_->OpenSdlDevices();
    InstallSystemUrlOpener();  // store links open in the browser or store app
  }
  tweens_ = std::make_unique<Tweens>();
  phys::WorldSettings physicsSettings;
  // Built mesh trees are kept in the data folder: a track's second race skips building its tree.
  if (!options_.dataDir.empty()) physicsSettings.shapeCacheDir = options_.dataDir + "/cache";
  physics_ = std::make_unique<PhysicsSystem>(physicsSettings);
  graphics_ = std::make_unique<Graphics>(std::move(renderer), options_.contentRoot);
  // Headless, the screen the overlay is laid out on is the size asked for (a replay's, say).
  if (options_.headless) graphics_->renderer().SetRenderSize({options_.width, options_.height});
  ui_ = std::make_unique<UiSystem>(*world_, *graphics_);
  settings_ = std::make_unique<Settings>();
  if (!options_.dataDir.empty()) {
    const std::string error = settings_->LoadFile(options_.dataDir + "/settings.json");
    if (!error.empty()) Log("settings: " + error);
  }
  for (const auto& [k, v] : options_.settings) settings_->Set(k, v);
  http_ = std::make_unique<net::Http>();
  analytics_ = std::make_unique<Analytics>();
  if (!options_.dataDir.empty()) analytics_->SetFile(options_.dataDir + "/analytics.jsonl");
  if (const std::string c = settings_->Get("analyticsCollector"); !c.empty() && !analytics_->SetCollector(c, http_.get()))
    Log("settings: analyticsCollector must be an https address: " + c);
  // A run with a screen gets the house ads; a headless run the null SDK,
  // which fills every load and closes every ad at once.
  if (options_.headless) {
    ads_ = std::make_unique<ads::NullAds>();
  } else {
    ads::DesktopAdsSettings adSettings;
    if (options_.seed) adSettings.seed = *options_.seed;
    ads_ = std::make_unique<ads::DesktopAds>(graphics_.get(), input_.get(), adSettings);
  }
  AudioSettings audio;
  audio.backend = options_.headless ? audio::Backend::Null : audio::Backend::Auto;
  audio.contentRoot = options_.contentRoot;
  audio_ = std::make_unique<AudioSystem>(audio);
  const render::Size size = graphics_->screenSize();
  input_->SetScreenSize(size.width, size.height);
  if (!options_.record.empty()) {
    // The game hands it each input step's record.
    ReplayHeader header;
    header.scene = options_.startScene;
    header.seed = seed_;
    header.gameVersion = KELVANE_VERSION;
    header.contentHash = ContentHash(options_.contentRoot);
    header.width = static_cast<uint32_t>(options_.width);
    header.height = static_cast<uint32_t>(options_.height);
    recorder_ = std::make_unique<ReplayRecorder>(header);
  }
  if (!options_.screenshot.empty()) graphics_->RequestScreenshot(options_.screenshot, options_.screenshotAt);
  return true;
}

WorldServices Runner::services() const {
  WorldServices s;
  s.replay = replayPlayer_.get();
  s.input = input_.get();
  s.settings = settings_.get();
  s.http = http_.get();
  s.recorder = recorder_.get();
  s.physics = physics_.get();
  s.tweens = tweens_.get();
  s.graphics = graphics_.get();
  s.ui = ui_.get();
  s.analytics = analytics_.get();
  s.ads = ads_.get();
  s.audio = audio_.get();
  return s;
}

int Runner::Boot() {
  InstallStopSignals();
  if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir();
  std::error_code ec;
  if (!options_.dataDir.empty()) std::filesystem::create_directories(options_.dataDir, ec);
  if (!options_.dataDir.empty() && !log::OpenFile(options_.dataDir + "/kelvane.log"))
    Log("log file cannot be opened in " + options_.dataDir);
  world_->MakeCurrent();
  world_->SetUnseen(options_.headless);
  world_->SetStore(OpenStore(options_.dataDir));
  world_->SetDataDir(options_.dataDir);
  if (options_.storeDeviceLanguage) StoreDeviceLanguage(world_->store());
  seed_ = options_.seed ? *options_.seed : std::random_device{}();
  world_->Seed(seed_);
  // Sounds are made on a second core while the window and the GL context
  // come up (a headless run's silent device needs no samples).
  if (!options_.headless) AudioSystem::GenerateAll();
  if (!StartServices()) return kExitFailure;
  if (!world_->scenes().SetContentRoot(options_.contentRoot)) return kExitContent;
  std::string libraryError;
  if (!graphics_->LoadMaterialLibrary(&libraryError)) return kExitContent;
  AssembleWorld(*world_, services(), assembleGame);
  if (onBoot) onBoot(*this);
  if (!world_->contentError().empty()) return kExitContent;  // the game's own checks of its content
  const bool ok = options_.startScene.empty() ? world_->scenes().Load(0) : world_->scenes().Load(options_.startScene);
  // A broken track, clip set or material met while the scene was built counts as much as a broken scene file.
  return ok && world_->contentError().empty() ? kExitOk : kExitContent;
}

void Runner::PumpEvents() {
  if (!windowed_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    input_->HandleSdlEvent(e);
    if (e.type == SDL_QUIT) world_->RequestQuit();
    if (e.type == SDL_APP_WILLENTERBACKGROUND) audio_->device().SetSuspended(true);
    if (e.type == SDL_APP_DIDENTERFOREGROUND) audio_->device().SetSuspended(false);
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      const bool altEnter = e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT);
      if (e.key.keysym.scancode == SDL_SCANCODE_F11 || altEnter)
        graphics_->renderer().SetFullscreen(!graphics_->renderer().IsFullscreen());
    }
  }
  FollowWindow();
}

// The render target, the UI and the pointer follow the window's size from the
// frame it changes: a resize or fullscreen switch (with or without a window
// manager, which may or may not report it) is seen by its drawable size.
void Runner::FollowWindow() {
  render::Renderer& r = graphics_->renderer();
  const render::Size drawable = r.DrawableSize();
  if (drawable.width > 0 && drawable.height > 0 && !(drawable == r.RenderSize())) r.SetRenderSize(drawable);
  const render::Size s = graphics_->screenSize();
  if (s.width != input_->screenWidth() || s.height != input_->screenHeight()) input_->SetScreenSize(s.width, s.height);
}

bool Runner::WriteFrameTimes() const {
  std::FILE* f = std::fopen(options_.frameTimes.c_str(), "w");
  if (!f) {
    Log("frame times cannot be written to " + options_.frameTimes);
    return false;
  }
  for (int64_t t : presented_) std::fprintf(f, "%lld\n", static_cast<long long>(t));
  const bool ok = std::fclose(f) == 0;
  if (!ok) Log("frame times cannot be written to " + options_.frameTimes);
  return ok;
}

int Runner::Run() {
  using Clock = std::chrono::steady_clock;
  const bool paced = !options_.headless && !options_.offscreen;
  const double frame = paced ? 1.0 / 60.0 : options_.headlessFrameTime;
  auto last = Clock::now();
  double elapsed = 0;  // unscaled game time: frame times, whatever the time scale
  bool clockStopped = false;
  for (;;) {
    if (StopSignal()) break;
    if (options_.seconds && elapsed + 1e-9 >= *options_.seconds) break;
    if (world_->quitRequested()) break;
    if (!options_.screenshot.empty() && (graphics_->screenshotTaken() || graphics_->screenshotFailed()) &&
        !options_.seconds)
      break;  // a screenshot run ends once the picture is written
    if (!options_.screenshot.empty() && !options_.seconds && elapsed > options_.screenshotAt + 60) {
      // A paused or frozen game never reaches a later --at of game time.
      Log("screenshot: the game clock stood at " + std::to_string(world_->time().time) + " s after a minute, short of --at " +
          std::to_string(options_.screenshotAt) + " s");
      clockStopped = true;
      break;
    }
    PumpEvents();
    double dt = frame;
    if (paced) {
      // Paced to real time (vsync usually does the waiting).
      const auto now = Clock::now();
      dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.001, 0.1);
      last = now;
    }
    // A recording keeps every frame's length, and its replay takes them again.
    // Every run takes its frames in whole units: the game keeps races for replays.
    dt = QuantiseFrameTime(dt);
    if (replayPlayer_) dt = replayPlayer_->NextFrame(dt);
    if (recorder_) dt = recorder_->RecordFrame(dt);
    world_->Frame(dt);
    elapsed += dt;
    if (!world_->contentError().empty()) return kExitContent;  // a scene loaded during the frame was broken
    if (!options_.frameTimes.empty()) {
      if (const int64_t t = graphics_->renderer().Stats().presentedNs) presented_.push_back(t);
    }
    if (afterFrame && !afterFrame(*this)) break;
  }
  // The run's last analytics go to the file, and to the collector if it answers soon.
  analytics_->Flush();
  http_->Drain(1.5);
  if (!options_.frameTimes.empty() && !WriteFrameTimes()) return kExitFailure;
  if (recorder_ && !recorder_->Save(options_.record)) return kExitFailure;
  if (replayPlayer_ && replayPlayer_->stepsAsked() != replayPlayer_->data().stepCount())
    Log("replay: the run took " + std::to_string(replayPlayer_->stepsAsked()) + " input steps of the " +
        std::to_string(replayPlayer_->data().stepCount()) + " recorded");
  if (recorder_ || replayPlayer_) {
    std::printf("transforms hash: %016llx\n", static_cast<unsigned long long>(TransformsHash(*world_)));
    std::fflush(stdout);
  }
  if (StopSignal()) return StopSignal() == SIGINT ? kExitInterrupted : kExitOk;
  if (clockStopped || (!options_.screenshot.empty() && !graphics_->screenshotTaken())) return kExitFailure;
  return kExitOk;
}

}  // namespace kv
