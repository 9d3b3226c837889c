#include "game/state/game_state.h"

#include "game/camera/camera_control.h"
#include "game/state/car_user_control_state.h"
#include "game/state/constant_init.h"
#include "game/state/knock_out_state.h"
#include "game/state/monitor_state.h"
#include "game/localization/strings.h"
#include "game/audio/music_player.h"
#include "game/crashes/dummy.h"
#include "game/crashes/hit_walls.h"
#include "game/crashes/respawn_player.h"
#include "game/menus/legacy/cover_flow.h"
#include "game/menus/legacy/first_screen.h"
#include "game/menus/legacy/legacy_buttons.h"
#include "game/menus/legacy/legacy_texts.h"
#include "game/race/new_features.h"
#include "game/race/vehicle_selection.h"
#include "game/services/app_promo_display.h"
#include "game/promotion/app_promo_button.h"
#include "game/services/game_analytics_helper.h"
#include "game/services/google_mobile_ads_handler.h"
#include "game/services/jc_bridge.h"
#include "game/track/race_timer.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/player_jump.h"
#include "game/vehicles/rider_animation.h"

namespace kelvane {

void ResetGameState() {
  Constant_Init::Reset();
  KnockOutState::Reset();
  MonitorState::Reset();
  CarUserControlState::Reset();
  ConstantStrings::Reset();
  Constant_Strings::Reset();
  JCBridge::Reset();
  GoogleMobileAdsHandler::ResetStatics();
  GameAnalyticsHelper::ResetStatics();
  NewFeatures::delegateObj = nullptr;
  VehicleSelection::totalCars = 0;
  MusicPlayingScript::ResetStatics();
  AudioControllingScript::audioControlling = nullptr;
  TimeScript::ResetStatics();
  HitWayPoint::OnWay = false;
  AnimationPlaying::ResetStatics();
  PlayerJump::ResetStatics();
  TimeGUI::timeEnable = true;
  JumpGUI::jumpEnable = true;
  HitWalls::ResetStatics();
  RespawnPlayer::instance = nullptr;
  dummy::playerGotHit = false;
  AppPromoCanvas::instance = nullptr;
  AppPromoTransform::ResetStatics();
  AppPromoButton::ResetStatics();
  CameraControl::backCam = false;
  FlowView::ResetStatics();
  firstscreenbuttonlistner::ResetStatics();
  ResetLegacyButtonStatics();
  legacy::Reset();
}

}  // namespace kelvane
