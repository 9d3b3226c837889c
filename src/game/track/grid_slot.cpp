/*
 * Moves its object onto the grid marker whose name matches its slot number, so the markers must
 * exist before Awake runs.
 */
#include "game/track/grid_slot.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kelvane {

void GridSlot::Reflect(kv::Fields<GridSlot>& f) { f.Add("slot", &GridSlot::slot).Range(1, 5).Add("lift", &GridSlot::lift); }

void GridSlot::Awake() {
  kv::GameObject* grid = world().Find("Grid_" + std::to_string(slot));
  if (!grid) {
    // Without a marker the object keeps the place the scene gave it.
    kv::Log("GridSlot: no start grid slot " + std::to_string(slot) + " for " + gameObject().name());
    return;
  }
  transform().SetPosition(grid->transform().position() + kv::math::kUp * lift);
  transform().SetRotation(grid->transform().rotation());
}

KV_REGISTER_COMPONENT(GridSlot)

}  // namespace kelvane
