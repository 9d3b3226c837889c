#include "game/state/game_state.h"

#include "game/state/audio_state.h"
#include "game/state/constant_init.h"
#include "game/state/race_state.h"
#include "game/state/screen_state.h"
#include "game/state/services_state.h"
#include "game/state/settings_state.h"
#include "game/state/statistics_state.h"
#include "game/localization/strings.h"
#include "game/menus/legacy/legacy_texts.h"
#include "game/vehicles/player_jump.h"

namespace kelvane {

void ResetGameState() {
  Constant_Init::Reset();
  ResetRaceState();
  ResetScreenState();
  ResetStatisticsState();
  ResetSettingsState();
  ResetAudioState();
  ResetServicesState();
  ConstantStrings::Reset();
  Constant_Strings::Reset();
  PlayerJump::ResetStatics();
  legacy::Reset();
}

}  // namespace kelvane
