// A whole race, headless: simulated seconds per wall second for level 1's
// five-bike race, with every engine service the game runs with.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/art/procedural_art.h"
#include "game/state/constant_init.h"
#include "game/state/game_state.h"
#include "game/vehicles/autopilot.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace {

// Races level 1 on the autopilot for `seconds` of game time per iteration.
// As in the game, the world and its services live across races (sounds made
// once stay made); each race loads the level afresh.
void BM_HeadlessRace(benchmark::State& state) {
  kv::log::SetStderr(false);
  const double seconds = 60;
  double simulated = 0, wall = 0, ridden = 0;
  kv::World world;
  kv::Input input;
  kv::PhysicsSystem physics;
  kv::Tweens tweens;
  kv::Graphics graphics(nullptr, KELVANE_ASSET_DIR);
  kv::UiSystem ui(world, graphics);
  kv::Analytics analytics;
  kv::AudioSystem audio(kv::AudioSettings{kv::audio::Backend::Null, KELVANE_ASSET_DIR});
  const auto services = {static_cast<kv::Subsystem*>(&input), static_cast<kv::Subsystem*>(&physics),
                         static_cast<kv::Subsystem*>(&tweens), static_cast<kv::Subsystem*>(&graphics),
                         static_cast<kv::Subsystem*>(&ui), static_cast<kv::Subsystem*>(&analytics),
                         static_cast<kv::Subsystem*>(&audio)};
  for (kv::Subsystem* s : services) world.AddSubsystem(s);
  kelvane::RegisterProceduralArt(graphics);
  world.scenes().SetContentRoot(KELVANE_ASSET_DIR);
  for (auto _ : state) {
    state.PauseTiming();
    kelvane::ResetGameState();
    world.Seed(7);
    if (!world.scenes().Load("level_1")) state.SkipWithError("level_1 did not load");
    if (kv::GameObject* bike = world.Find("PlayerCar")) bike->AddComponent<kelvane::Autopilot>();
    world.Advance(0.01, 0.01);  // the first frame wakes and starts everything: part of the load
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    world.Advance(seconds, 0.01);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += seconds;
    ridden += kelvane::Constant_Init::playerDistanceCrossed;
  }
  for (kv::Subsystem* s : services) world.RemoveSubsystem(s);
  state.counters["sim_s_per_wall_s"] = simulated / wall;
  state.counters["metres_per_race"] = ridden / static_cast<double>(state.iterations());  // the races did run
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
