// One rendered frame of a race: a level on the autopilot, drawn offscreen at
// 1280x720 through the GL renderer (llvmpipe when there is no GPU), one
// frame of 1/60 s of game time per iteration. Reports the wall time and the
// whole process's CPU time per frame (the software rasterizer's threads
// included); 60 fps needs both under 16.7 ms. Pin it to two cores, as a
// low-end phone would have:  taskset -c 0,1 ./race_frame_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

#include "game/state/game_state.h"
#include "game/vehicles/autopilot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "race_world.h"

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// `from`: seconds of game time before the first measured frame.
void RenderedRace(benchmark::State& state, double from) {
  kv::log::SetStderr(false);
  kv::render::DeviceSettings device;
  device.width = 1280;
  device.height = 720;
  device.offscreen = true;
  device.vsync = false;
  std::unique_ptr<kv::render::Renderer> renderer = kv::render::Renderer::Create(device);
  if (!renderer) {
    state.SkipWithError("offscreen GL unavailable");
    return;
  }
  kelvane::ResetGameState();
  RaceWorld race(std::move(renderer));
  kv::World& world = race.world;
  world.Seed(7);
  const std::string level = "level_" + std::to_string(state.range(0));
  if (!world.scenes().Load(level)) {
    state.SkipWithError("the level did not load");
    return;
  }
  if (kv::GameObject* bike = world.Find("PlayerCar")) bike->AddComponent<kelvane::Autopilot>();
  const double frame = 1.0 / 60.0;
  world.Advance(from, frame);
  double cpu = 0, wall = 0, draws = 0, triangles = 0, mostTriangles = 0;
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    world.Frame(frame);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    cpu += ProcessCpuSeconds() - cpu0;
    const kv::render::FrameStats& seen = race.graphics.renderer().Stats();
    draws += seen.drawCalls;
    triangles += static_cast<double>(seen.triangles);
    mostTriangles = std::max(mostTriangles, static_cast<double>(seen.triangles));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["wall_ms_per_frame"] = 1000.0 * wall / n;
  state.counters["process_cpu_ms_per_frame"] = 1000.0 * cpu / n;
  const kv::render::FrameStats& stats = race.graphics.renderer().Stats();
  state.counters["draws"] = stats.drawCalls;
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["meshes_visible"] = stats.meshesVisible;
  state.counters["meshes_submitted"] = stats.meshesSubmitted;
  // Over every measured frame (the start's views change from frame to frame).
  state.counters["draws_mean"] = draws / n;
  state.counters["triangles_mean"] = triangles / n;
  state.counters["triangles_max"] = mostTriangles;
}
void BM_RenderedRaceFrame(benchmark::State& state) {
  RenderedRace(state, 8.0);  // past the countdown and the intro cameras: racing
}
// The start: the intro cameras over the grid and the stands, then the countdown (1 to 7 s).
void BM_RenderedRaceStart(benchmark::State& state) { RenderedRace(state, 1.0); }
// Arg: the level (19: the cliff road, the heaviest to draw, 4,947 props; 25: the alpine pass,
// the longest track).
BENCHMARK(BM_RenderedRaceFrame)->Arg(1)->Arg(5)->Arg(19)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_RenderedRaceStart)->Arg(1)->Arg(19)->Unit(benchmark::kMillisecond)->Iterations(360);

}  // namespace

BENCHMARK_MAIN();
