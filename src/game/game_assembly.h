// The game's part of every world's assembly: what the game puts in place on
// top of the engine's services. The game's runner, the test harness and the
// benchmarks all pass it to kv::AssembleWorld, so each world is the same.
#pragma once

#include "platform/runtime/world_assembly.h"

namespace kelvane {

// The procedural pictures go to the graphics service (when there is one) and
// the store learns how to reconcile progress written while the save file
// could not be read; the rider's controls (RiderSteps) join the services.
void AssembleGame(kv::World& world, const kv::WorldServices& services);

}  // namespace kelvane
