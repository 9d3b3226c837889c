/*
 * Sets the running settings to zero without writing the store.
 */
#include "game/state/settings_state.h"

namespace kelvane {

void ResetSettingsState() { SettingsState::Reset(); }

}  // namespace kelvane
