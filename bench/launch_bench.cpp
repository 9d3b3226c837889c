// Launch to the first interactive menu frame: the game started as a player
// starts it (no flags: the main menu), drawing offscreen, until its first
// frame has run with the menu's buttons live and been presented; the run
// then ends (--seconds 0.01 is one frame). The time is the whole process's,
// from exec to the first presented frame, so it includes loading the
// libraries; the exit and the process's CPU are counters beside it.
// BM_BootToFirstMenuFrame is the same inside one process: the runner booted
// as the game boots it (store, renderer, audio, artwork, the main menu) and
// its first frame run and drawn, without the libraries' loading and the exit.
// Pin it to two cores as a phone would have: taskset -c 0,1 launch_bench.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>

#include "game/game_assembly.h"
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
    runner.assembleGame = kelvane::AssembleGame;
    if (runner.Boot() != kv::kExitOk || runner.Run() != kv::kExitOk) {
      state.SkipWithError("the game did not boot");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_BootToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One launch of the game as a player starts it, drawing offscreen: the time
// from just before exec to the first presented frame (the game writes the
// steady clock of every presented frame with --frame-times), to the exit,
// and the CPU the whole process used (every thread, the rasterizer's too).
struct Launch {
  bool ok = false;
  double toFirstFrame = 0;  // seconds
  double toExit = 0;        // seconds
  double cpu = 0;           // seconds, user + system
};

Launch LaunchOnce(const std::string& data, const std::string& frameTimes) {
  Launch launch;
  std::filesystem::remove(frameTimes);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execl(KELVANE_BINARY, KELVANE_BINARY, "--offscreen", "--seconds", "0.01", "--data-dir", data.c_str(),
          "--frame-times", frameTimes.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return launch;
  std::ifstream in(frameTimes);
  long long firstNs = 0;
  if (!(in >> firstNs) || firstNs <= 0) return launch;
  const long long t0Ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  launch.ok = true;
  launch.toFirstFrame = static_cast<double>(firstNs - t0Ns) * 1e-9;
  launch.toExit = std::chrono::duration<double>(t1 - t0).count();
  launch.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return launch;
}

// Iteration time: exec to the first presented frame. Counters: the whole
// process (exec to exit) and its CPU, means over the launches.
void BM_LaunchToFirstMenuFrame(benchmark::State& state) {
  const auto tmp = std::filesystem::temp_directory_path();
  const std::string data = (tmp / "kelvane-launch-bench").string();
  const std::string frameTimes = (tmp / "kelvane-launch-bench-frames.txt").string();
  std::filesystem::remove_all(data);
  double toExit = 0, cpu = 0;
  for (auto _ : state) {
    const Launch launch = LaunchOnce(data, frameTimes);
    if (!launch.ok) {
      state.SkipWithError("the game did not start, present a frame and stop cleanly");
      break;
    }
    state.SetIterationTime(launch.toFirstFrame);
    toExit += launch.toExit;
    cpu += launch.cpu;
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["exit_ms"] = benchmark::Counter(toExit / n * 1e3);
  state.counters["cpu_ms"] = benchmark::Counter(cpu / n * 1e3);
  std::filesystem::remove_all(data);
  std::filesystem::remove(frameTimes);
}
BENCHMARK(BM_LaunchToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
