#include "game/state/game_state.h"

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"

namespace kelvane {

void ResetGameState() {
  Constant_Init::Reset();
  MonitorState::Reset();
}

}  // namespace kelvane
