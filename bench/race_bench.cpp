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
void BM_HeadlessRace(benchmark::State& state) {
  kv::log::SetStderr(false);
  const double seconds = 60;
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kelvane::ResetGameState();
    kv::World world;
    kv::Input input;
    kv::PhysicsSystem physics;
    kv::Tweens tweens;
    kv::Graphics graphics(nullptr, KELVANE_ASSET_DIR);
    kv::UiSystem ui(world, graphics);
    kv::Analytics analytics;
    kv::AudioSystem audio(kv::AudioSettings{kv::audio::Backend::Null, KELVANE_ASSET_DIR});
    for (kv::Subsystem* s : std::initializer_list<kv::Subsystem*>{&input, &physics, &tweens, &graphics, &ui,
                                                                  &analytics, &audio})
      world.AddSubsystem(s);
    kelvane::RegisterProceduralArt(graphics);
    world.Seed(7);
    world.scenes().SetContentRoot(KELVANE_ASSET_DIR);
    if (!world.scenes().Load("level_1")) state.SkipWithError("level_1 did not load");
    if (kv::GameObject* bike = world.Find("PlayerCar")) bike->AddComponent<kelvane::Autopilot>();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    world.Advance(seconds, 0.01);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += seconds;
    state.PauseTiming();
    for (kv::Subsystem* s : std::initializer_list<kv::Subsystem*>{&input, &physics, &tweens, &graphics, &ui,
                                                                  &analytics, &audio})
      world.RemoveSubsystem(s);
    state.ResumeTiming();
  }
  state.counters["sim_s_per_wall_s"] = simulated / wall;
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
