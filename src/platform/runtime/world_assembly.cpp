/*
 * Registers a run's services with a world as subsystems and takes them out again, both by walking
 * one fixed list in which null entries are skipped.
 */
#include "platform/runtime/world_assembly.h"

#include <array>

#include "platform/ads/ads.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/physics/physics_system.h"
#include "platform/runtime/replay.h"
#include "platform/services/settings.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace kv {
namespace {

// A service added to WorldServices must also be listed here, and the 12 raised, or no world gets
// it.
std::array<Subsystem*, 12> InOrder(const WorldServices& s) {
  return {s.replay, s.input, s.settings, s.http, s.recorder, s.physics,
          s.tweens, s.graphics, s.ui, s.analytics, s.ads, s.audio};
}

}  // namespace

void AssembleWorld(World& world, const WorldServices& services, const GameAssembly& game) {
  for (Subsystem* s : InOrder(services))
    if (s) world.AddSubsystem(s);
  if (game) game(world, services);
}

// Removal runs in the order of adding, not in reverse.
void DisassembleWorld(World& world, const WorldServices& services) {
  for (Subsystem* s : InOrder(services))
    if (s) world.RemoveSubsystem(s);
}

}  // namespace kv
