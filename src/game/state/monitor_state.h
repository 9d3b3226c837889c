// The static part of the race monitor, by concern: the screen status, the
// confetti spawn points, the race statistics, the race rules and the sound
// and lap settings. The Monitor component derives from this, so the scripts
// read Monitor::gameStatus; each part has its own holder and reset.
#pragma once

#include "game/state/race_state.h"
#include "game/state/screen_state.h"
#include "game/state/settings_state.h"
#include "game/state/statistics_state.h"

namespace kelvane {

struct MonitorState : ScreenStatus, ParticlePoses, RaceStatistics, RaceRules, SettingsState {
  static void Reset() {
    ScreenStatus::Reset();
    ParticlePoses::Reset();
    RaceStatistics::Reset();
    RaceRules::Reset();
    SettingsState::Reset();
  }
};

}  // namespace kelvane
