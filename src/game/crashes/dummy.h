// The rear-view flag of the old look-back button: true from a player crash
// until the put-back completes; the button ignores presses while it is set.
#pragma once

#include "game/state/race_state.h"

namespace kelvane {

class dummy : public DummyState {};

}  // namespace kelvane
