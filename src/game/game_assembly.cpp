#include "game/game_assembly.h"

#include "game/art/procedural_art.h"
#include "game/race/rider_steps.h"
#include "game/state/progress_merge.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

namespace kelvane {

void AssembleGame(kv::World& world, const kv::WorldServices& services) {
  if (services.graphics) RegisterProceduralArt(*services.graphics);
  world.store().SetMergeRule(MergeStoredProgress);
  // The rider's controls, taken each input step: one service that outlives every world.
  static RiderSteps riderSteps;
  riderSteps.Reset();
  world.AddSubsystem(&riderSteps);
}

}  // namespace kelvane
