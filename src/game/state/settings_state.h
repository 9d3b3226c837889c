// The player's settings as the running game holds them (part of Monitor):
// copied from the store when a scene starts, written back by the settings
// buttons.
#pragma once

#include <cstdint>

namespace kelvane {

struct SettingsState {
  static inline int32_t lapCount = 0;     // the menu's lap setting
  static inline int32_t isEffectsOn = 0;  // 1 on, 2 off, 0 before the first start
  static inline int32_t isMusicOn = 0;    // 1 on, 2 off
  static void Reset() { lapCount = isEffectsOn = isMusicOn = 0; }
};

void ResetSettingsState();

}  // namespace kelvane
