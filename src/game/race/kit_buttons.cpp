/*
 * Feeds touches on screen controls into the input service's virtual axes and buttons, which are
 * looked up or registered by name on enable and unregistered on disable. For an axis, the listener
 * callbacks only keep isHeld up to date; OnUpdate then moves the value towards the button's own
 * end, and LateUpdate lets it return when neither button of the pair was pressed that frame. The
 * named button passes its press and release straight on.
 */
#include "game/race/kit_buttons.h"

#include <map>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace kelvane {

// ---------------------------------------------------------------- AxisTouchButton111

void AxisTouchButton111::Reflect(kv::Fields<AxisTouchButton111>& f) {
  ReflectCommon(f);
  f.Add("axisName", &AxisTouchButton111::axisName)
      .Add("axisValue", &AxisTouchButton111::axisValue)
      .Add("responseSpeed", &AxisTouchButton111::responseSpeed)
      .Add("returnToCentreSpeed", &AxisTouchButton111::returnToCentreSpeed)
      .Add("pairedWith", &AxisTouchButton111::pairedWith)
      .Add("heldColor", &AxisTouchButton111::heldColor);
}

// The pressed state: the own image takes the held tint while held.
void AxisTouchButton111::OnTintHeld() {
  // Without the tinted_ check, a second call while held would save the held tint as the normal
  // colour, and the image would never get its own colour back.
  if (heldColor.a == 0 || tinted_) return;
  if (!image_) image_ = gameObject().GetComponent<kv::Image>();
  if (!image_) return;
  normalColor_ = image_->color;
  image_->color = heldColor;
  tinted_ = true;
}

void AxisTouchButton111::OnTintNormal() {
  if (!tinted_ || !image_) return;
  image_->color = normalColor_;
  tinted_ = false;
}

void AxisTouchButton111::FindPair() {
  // A search that found none is made again once the world's objects change.
  if (pairless_ && pairlessVersion_ == world().version()) return;
  pairless_ = true;
  pairlessVersion_ = world().version();
  for (AxisTouchButton111* b : world().FindObjectsOfType<AxisTouchButton111>()) {
    if (b == this || b->axisName != axisName) continue;
    pairedWith = b;
    // The rest value lies midway between the two ends: -1 and 1 give 0, while 0 and 1 would give
    // 0.5. Without a pair it keeps its default of 0.
    axisCentre = (axisValue + b->axisValue) * 0.5f;
    pairless_ = false;
    return;
  }
}

void AxisTouchButton111::OnEnable() {
  kv::Input* in = input();
  if (!in) return;
  // Two buttons with the same axis name share one axis: the first to be enabled registers it and
  // the other takes a reference.
  axis = in->AxisExists(axisName) ? in->VirtualAxisReference(axisName) : in->RegisterVirtualAxis(axisName);
  FindPair();
}

void AxisTouchButton111::OnDisable() {
  if (kv::Input* in = input(); in && in->AxisExists(axisName)) in->UnRegisterVirtualAxis(axisName);
}

void AxisTouchButton111::OnUpdate() {
  if (!pairedWith) FindPair();
  pressedThisFrame = false;
  if (isHeld && axis) {
    // The step depends on frame time: at speed 3 and 0.02 s a frame it is 0.06, so going from 0 to
    // 1 takes about a third of a second. MoveTowards stops at the target.
    axis->Update(kv::math::MoveTowards(axis->GetValue(), axisValue,
                                       responseSpeed * static_cast<float>(time().deltaTime)));
    pressedThisFrame = true;
  }
}

void AxisTouchButton111::LateUpdate() {
  // A button without a pair (the brake) returns its axis to the centre by itself.
  if (!axis || pressedThisFrame || (pairedWith && pairedWith->pressedThisFrame)) return;
  // Both buttons of a pair run this; the axis returns once a frame.
  static std::map<const kv::VirtualAxis*, int64_t> returnedAt;
  // Keyed by axis and not by button, so whichever of the pair comes first in a frame does the step
  // and the other finds the frame already noted.
  int64_t& last = returnedAt[axis.get()];
  if (last == time().frameCount) return;
  last = time().frameCount;
  axis->Update(kv::math::MoveTowards(axis->GetValue(), axisCentre,
                                     returnToCentreSpeed * static_cast<float>(time().deltaTime) * 0.5f));
}

KV_REGISTER_COMPONENT(AxisTouchButton111)

// ---------------------------------------------------------------- Button

void Button::Reflect(kv::Fields<Button>& f) {
  ReflectCommon(f);
  f.Add("buttonName", &Button::buttonName).Add("pairedWithInputManager", &Button::pairedWithInputManager);
}

void Button::OnEnable() {
  kv::Input* in = input();
  if (!in) return;
  button = in->ButtonExists(buttonName) ? in->VirtualButtonReference(buttonName) : in->RegisterVirtualButton(buttonName);
}

void Button::OnDisable() {
  if (kv::Input* in = input(); in && in->ButtonExists(buttonName)) in->UnRegisterVirtualButton(buttonName);
  // With the reference gone, presses do nothing until OnEnable fetches the button again.
  button.reset();
}

void Button::OnButtonDown() {
  if (button) button->Pressed();
}

void Button::OnButtonUp() {
  if (button) button->Released();
}

KV_REGISTER_COMPONENT(Button)

// ---------------------------------------------------------------- ButtonResponderCS

void ButtonResponderCS::Reflect(kv::Fields<ButtonResponderCS>& f) {
  ReflectCommon(f);
  f.Add("buttonNumber", &ButtonResponderCS::buttonNumber).Range(0, 1000);
}

void ButtonResponderCS::OnButtonClicked() {
  if (buttonNumber == 4 || buttonNumber == 1001 || buttonNumber == 1002)
    kv::Log("ButtonResponderCS " + std::to_string(buttonNumber));
}

KV_REGISTER_COMPONENT(ButtonResponderCS)

}  // namespace kelvane
