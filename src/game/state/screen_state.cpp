#include "game/state/screen_state.h"

namespace kelvane {

void ResetScreenState() {
  ScreenStatus::Reset();
  ParticlePoses::Reset();
}

}  // namespace kelvane
