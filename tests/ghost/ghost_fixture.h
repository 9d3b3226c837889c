// The ghost tests' level: a data folder of its own for the kept ghosts,
// the level opened as from the level list, the autopilot riding it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/ghost/ghost_rider.h"
#include "game/ghost/ghost_track.h"
#include "game/state/constant_init.h"
#include "game/vehicles/autopilot.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "platform/runtime/replay.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"

namespace kvtest {

using kelvane::Constant_Init;
using kelvane::GhostRider;
namespace GameState = kelvane::GameState;

// A short run of level `level` on a route `lapLength` long: 2 s along a
// straight line from `from`.
inline kelvane::GhostRun StraightRun(int level, float lapLength, kv::Vec3 from = kv::Vec3(0, 0.5f, 0)) {
  kelvane::GhostRun run;
  run.level = level;
  run.lapLength = lapLength;
  run.raceTime = 200;
  for (int i = 0; i <= 200; ++i) run.poses.push_back({from + kv::Vec3(0, 0, 0.3f * static_cast<float>(i)), {1, 0, 0, 0}});
  return run;
}

// The replay a crafted run is kept in: a race of `level` one still step long.
inline kv::ReplayData RaceOf(int level) {
  kv::ReplayData race;
  race.header.scene = "level_" + std::to_string(level);
  race.fields = 4;
  race.steps.assign(4, 0);
  return race;
}

class GhostRace : public RaceTest {
 protected:
  explicit GhostRace(std::unique_ptr<kv::render::Renderer> renderer = nullptr)
      : RaceTest(std::move(renderer)) {
    world.Seed(7);
    world.SetDataDir(dataDir);
  }
  // The level as a player starts it from the level list.
  void Open(int level) {
    if (!essential_) {
      Load("Essential");
      Frames(1);
      essential_ = true;
    }
    Constant_Init::LevelSelection = level;
    Load("level_" + std::to_string(level));
    Frames(1, 0.01);  // a frame as the game's runner takes them (whole tenths of a millisecond)
    ghost = Get<GhostRider>("Ghost");
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->rider, nullptr);
  }
  // The length of the level's route as built now (the level opened to see it).
  float RouteLength(int level) {
    Open(level);
    const auto* route = world.FindObjectOfType<kelvane::WaypointCircuit>();
    return route ? route->Length() : 0.0f;
  }
  void ParkRiders() {
    for (int i = 1; i <= 4; ++i)
      if (kv::GameObject* r = world.Find("ComputerCar-" + std::to_string(i))) r->SetActive(false);
  }
  // Frames of `dt` with the autopilot on the player's bike, continuing after
  // every crash as a player would, until `done` or `maxSeconds` of game time.
  bool Ride(const std::function<bool()>& done, double maxSeconds, double dt,
            const std::function<void()>& eachFrame = nullptr) {
    kv::GameObject* bike = world.Find("PlayerCar");
    if (!bike) return false;
    if (!bike->GetComponent<kelvane::Autopilot>()) {
      // Going on through the rider's controls, as a replay can ride it again.
      bike->AddComponent<kelvane::Autopilot>()->goOnAfterCrash = true;
    }
    const double end = world.time().time + maxSeconds;
    const int64_t maxFrames = static_cast<int64_t>(maxSeconds / dt) + 2;
    for (int64_t i = 0; !done(); ++i) {
      if (world.time().time >= end || i >= maxFrames) return false;
      world.Frame(dt);
      if (eachFrame) eachFrame();
    }
    return true;
  }
  kv::Transform& Bike() { return world.Find("PlayerCar")->transform(); }

  TempDir folder{"ghost"};
  std::string dataDir = folder.path();  // the data folder the game keeps its ghosts in
  GhostRider* ghost = nullptr;

 private:
  bool essential_ = false;
};

}  // namespace kvtest
