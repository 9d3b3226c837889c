// Resets every process-wide holder of the game's shared state at once.
#pragma once

namespace kelvane {

void ResetGameState();

}  // namespace kelvane
