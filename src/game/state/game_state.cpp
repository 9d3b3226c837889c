/*
 * Resets one group of shared state after another, giving a fresh run the start-up values. A new
 * group needs its own call here, or its values carry over.
 */
#include "game/state/game_state.h"

#include "game/state/audio_state.h"
#include "game/state/constant_init.h"
#include "game/state/race_state.h"
#include "game/state/screen_state.h"
#include "game/state/services_state.h"
#include "game/state/settings_state.h"
#include "game/state/statistics_state.h"
#include "game/state/texts_state.h"

namespace kelvane {

void ResetGameState() {
  Constant_Init::Reset();
  ResetRaceState();
  ResetScreenState();
  ResetStatisticsState();
  ResetSettingsState();
  ResetAudioState();
  ResetServicesState();
  ResetTextsState();
}

}  // namespace kelvane
