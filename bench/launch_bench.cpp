// Launch to the first interactive menu frame: the game started as a player
// starts it (no flags: the main menu), drawing offscreen, until its first
// frame has run with the menu's buttons live and been drawn; the run then
// ends (--seconds 0.01 is one frame). The time is the whole process's, from
// exec to exit, so it includes loading the libraries and tearing down.
// BM_BootToFirstMenuFrame is the same inside one process: the runner booted
// as the game boots it (store, renderer, audio, artwork, the main menu) and
// its first frame run and drawn, without the libraries' loading and the exit.
// Pin it to two cores as a phone would have: taskset -c 0,1 launch_bench.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/art/procedural_art.h"
#include "game/state/game_state.h"
#include "platform/runtime/runner.h"

namespace {

void BM_BootToFirstMenuFrame(benchmark::State& state) {
  const std::string data = (std::filesystem::temp_directory_path() / "kelvane-boot-bench").string();
  std::filesystem::remove_all(data);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kelvane::ResetGameState();
    kv::RunOptions o;
    o.contentRoot = KELVANE_ASSET_DIR;
    o.startScene = "FirstScene";
    o.dataDir = data;
    o.offscreen = true;
    o.seconds = 0.01;  // one frame
    kv::Runner runner(o);
    runner.onBoot = [](kv::Runner& r) { kelvane::RegisterProceduralArt(r.graphics()); };
    if (runner.Boot() != kv::kExitOk || runner.Run() != kv::kExitOk) {
      state.SkipWithError("the game did not boot");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_BootToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LaunchToFirstMenuFrame(benchmark::State& state) {
  const std::string data = (std::filesystem::temp_directory_path() / "kelvane-launch-bench").string();
  std::filesystem::remove_all(data);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl(KELVANE_BINARY, KELVANE_BINARY, "--offscreen", "--seconds", "0.01", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not start and stop cleanly");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_LaunchToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
