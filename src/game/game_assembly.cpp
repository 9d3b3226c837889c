#include "game/game_assembly.h"

#include "game/art/procedural_art.h"
#include "game/ghost/ghost_rider.h"
#include "game/ghost/race_tape.h"
#include "game/race/rider_steps.h"
#include "game/state/progress_merge.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/runtime/replay.h"

namespace kelvane {

void AssembleGame(kv::World& world, const kv::WorldServices& services) {
  if (services.graphics) RegisterProceduralArt(*services.graphics);
  world.store().SetMergeRule(MergeStoredProgress);
  // The rider's controls, taken each input step: one service that outlives every world.
  static RiderSteps riderSteps;
  riderSteps.Reset();
  world.AddSubsystem(&riderSteps);
  // Every race keeps its own recording, so the level's best run can be kept as a replay.
  static RaceTape raceTape;
  raceTape.Start(world);
  world.AddSubsystem(&raceTape);
  riderSteps.SetTape(&raceTape);
  // The ghost rides a kept file, not the race's inputs: no part of a replay's hash.
  kv::SetTransformsHashExclusions(GhostObjects);
}

}  // namespace kelvane
