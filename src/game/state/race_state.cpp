/*
 * Returns the race's shared state to its start-up values through each holder's own Reset, so a new
 * holder takes part only once its call is added here.
 */
#include "game/state/race_state.h"

#include "game/state/car_user_control_state.h"
#include "game/state/knock_out_state.h"
#include "game/state/rider_input.h"

namespace kelvane {

void ResetRaceState() {
  RaceRules::Reset();
  KnockOutState::Reset();
  CarUserControlState::Reset();
  RiderControls::Reset();
  TimeScriptState::Reset();
  TimeGUIState::Reset();
  JumpGUIState::Reset();
  HitWayPointState::Reset();
  VehicleSelectionState::Reset();
  // Drops the handler pointer; the object is not destroyed.
  HitWallsState::Reset();
  DummyState::Reset();
  RespawnPlayerState::Reset();
  AnimationPlayingState::Reset();
  CameraControlState::Reset();
  NewFeaturesState::Reset();
  PlayerJumpState::Reset();
}

}  // namespace kelvane
