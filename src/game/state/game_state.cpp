#include "game/state/game_state.h"

#include "game/state/constant_init.h"
#include "game/state/race_state.h"
#include "game/state/screen_state.h"
#include "game/state/settings_state.h"
#include "game/state/statistics_state.h"
#include "game/localization/strings.h"
#include "game/audio/music_player.h"
#include "game/menus/legacy/cover_flow.h"
#include "game/menus/legacy/first_screen.h"
#include "game/menus/legacy/legacy_buttons.h"
#include "game/menus/legacy/legacy_texts.h"
#include "game/services/app_promo_display.h"
#include "game/promotion/app_promo_button.h"
#include "game/services/game_analytics_helper.h"
#include "game/services/google_mobile_ads_handler.h"
#include "game/services/jc_bridge.h"
#include "game/vehicles/player_jump.h"

namespace kelvane {

void ResetGameState() {
  Constant_Init::Reset();
  ResetRaceState();
  ResetScreenState();
  ResetStatisticsState();
  ResetSettingsState();
  ConstantStrings::Reset();
  Constant_Strings::Reset();
  JCBridge::Reset();
  GoogleMobileAdsHandler::ResetStatics();
  GameAnalyticsHelper::ResetStatics();
  MusicPlayingScript::ResetStatics();
  AudioControllingScript::audioControlling = nullptr;
  PlayerJump::ResetStatics();
  AppPromoCanvas::instance = nullptr;
  AppPromoTransform::ResetStatics();
  AppPromoButton::ResetStatics();
  FlowView::ResetStatics();
  firstscreenbuttonlistner::ResetStatics();
  ResetLegacyButtonStatics();
  legacy::Reset();
}

}  // namespace kelvane
