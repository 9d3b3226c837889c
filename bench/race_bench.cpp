// A whole race, headless: simulated seconds per wall second for level 1's
// five-bike race, with every engine service the game runs with.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/state/constant_init.h"
#include "game/state/game_state.h"
#include "game/vehicles/autopilot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "race_world.h"

namespace {

// Races level 1 on the autopilot for `seconds` of game time per iteration.
// As in the game, the world and its services live across races (sounds made
// once stay made); each race loads the level afresh.
void BM_HeadlessRace(benchmark::State& state) {
  kv::log::SetStderr(false);
  const double seconds = 60;
  double simulated = 0, wall = 0, ridden = 0;
  RaceWorld race;
  kv::World& world = race.world;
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
  state.counters["sim_s_per_wall_s"] = simulated / wall;
  state.counters["metres_per_race"] = ridden / static_cast<double>(state.iterations());  // the races did run
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
