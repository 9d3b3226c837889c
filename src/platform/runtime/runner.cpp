#include "platform/runtime/runner.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/data_dir.h"

namespace kv {

Runner::Runner(RunOptions options) : options_(std::move(options)), world_(std::make_unique<World>()) {}

Runner::~Runner() { log::CloseFile(); }

int Runner::Boot() {
  if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir();
  std::error_code ec;
  if (!options_.dataDir.empty()) std::filesystem::create_directories(options_.dataDir, ec);
  if (!options_.dataDir.empty() && !log::OpenFile(options_.dataDir + "/kelvane.log"))
    Log("log file cannot be opened in " + options_.dataDir);
  world_->MakeCurrent();
  world_->SetStore(OpenStore(options_.dataDir));
  world_->Seed(options_.seed ? *options_.seed : std::random_device{}());
  if (!world_->scenes().SetContentRoot(options_.contentRoot)) return kExitContent;
  if (onBoot) onBoot(*this);
  const bool ok = options_.startScene.empty() ? world_->scenes().Load(0) : world_->scenes().Load(options_.startScene);
  return ok ? kExitOk : kExitContent;
}

int Runner::Run() {
  using Clock = std::chrono::steady_clock;
  const double frame = options_.headless ? options_.headlessFrameTime : 1.0 / 60.0;
  auto last = Clock::now();
  for (;;) {
    if (options_.seconds && world_->time().time + 1e-9 >= *options_.seconds) break;
    if (world_->quitRequested()) break;
    double dt = frame;
    if (!options_.headless) {
      // Paced to real time.
      std::this_thread::sleep_until(last + std::chrono::duration<double>(frame));
      const auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    world_->Frame(dt);
    if (afterFrame && !afterFrame(*this)) break;
  }
  return kExitOk;
}

}  // namespace kv
