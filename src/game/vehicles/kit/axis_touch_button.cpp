/*
 * Wraps the base button's callbacks: OnUpdate sets the picture's visibility from the shared race
 * state before the base runs, and LateUpdate switches off the parent object after it once the
 * shared mobileInputFlag is set.
 */
#include "game/vehicles/kit/axis_touch_button.h"

#include "game/state/car_user_control_state.h"
#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

namespace kelvane {

void AxisTouchButton::Reflect(kv::Fields<AxisTouchButton>& f) {
  ReflectCommon(f);
  f.Add("axisName", &AxisTouchButton::axisName)
      .Add("axisValue", &AxisTouchButton::axisValue)
      .Add("responseSpeed", &AxisTouchButton::responseSpeed)
      .Add("returnToCentreSpeed", &AxisTouchButton::returnToCentreSpeed);
}

void AxisTouchButton::OnUpdate() {
  // Only kWon and kLost count as over, so in other states just the pause hides the picture.
  const bool raceOn = !Constant_Init::gamePaused && Constant_Init::gameState != GameState::kWon &&
                      Constant_Init::gameState != GameState::kLost;
  if (rawImage) rawImage->SetEnabled(raceOn);
  AxisTouchButton111::OnUpdate();
}

void AxisTouchButton::LateUpdate() {
  AxisTouchButton111::LateUpdate();
  if (CarUserControlState::mobileInputFlag)
    if (kv::Transform* group = transform().parent()) group->gameObject().SetActive(false);
}

KV_REGISTER_COMPONENT(AxisTouchButton)

}  // namespace kelvane
