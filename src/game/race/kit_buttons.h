// On-screen controls of the plain listener: a button that feeds a virtual
// axis (steering), one that registers a named virtual button over its
// rectangle, and a responder that only logs.
#pragma once

#include <memory>
#include <string>

#include "game/race/touch_button.h"

namespace kv {
class Image;
class VirtualAxis;
class VirtualButton;
}  // namespace kv

namespace kelvane {

class AxisTouchButton111 : public kit::ButtonListener {
  KV_COMPONENT(AxisTouchButton111)
 public:
  std::string axisName = "Horizontal";
  kv::Color heldColor{0, 0, 0, 0};   // tint of its own image while held; alpha 0 = no tint
  float axisValue = 1.0f;            // value this button drives the axis to
  float responseSpeed = 3.0f;        // axis units per second towards axisValue while held
  float returnToCentreSpeed = 3.0f;  // axis units per second back to the centre (applied at half)
  AxisTouchButton111* pairedWith = nullptr;
  std::shared_ptr<kv::VirtualAxis> axis;
  bool pressedThisFrame = false;
  float axisCentre = 0;
  bool isHeld = false;

  static void Reflect(kv::Fields<AxisTouchButton111>& f);
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void LateUpdate() override;
  void OnButtonHold() override { isHeld = true; }
  void OnButtonClicked() override { isHeld = false; }
  void OnButtonUp() override { isHeld = false; }
  void OnButtonExit() override { isHeld = false; }

 protected:
  void OnTintHeld() override;
  void OnTintNormal() override;

 private:
  void FindPair();
  bool pairless_ = false;           // the last search found no pair ...
  uint64_t pairlessVersion_ = 0;    // ... while the world's version was this
  kv::Image* image_ = nullptr;
  kv::Color normalColor_{1, 1, 1, 1};
  bool tinted_ = false;
};

class Button : public kit::ButtonListener {
  KV_COMPONENT(Button)
 public:
  std::string buttonName = "Fire1";
  bool pairedWithInputManager = false;  // also counts as the input manager's button of that name
  std::shared_ptr<kv::VirtualButton> button;

  static void Reflect(kv::Fields<Button>& f);
  void OnEnable() override;
  void OnDisable() override;
  void OnButtonDown() override;
  void OnButtonUp() override;
};

class ButtonResponderCS : public kit::ButtonListener {
  KV_COMPONENT(ButtonResponderCS)
 public:
  int32_t buttonNumber = 0;
  static void Reflect(kv::Fields<ButtonResponderCS>& f);
  void OnButtonClicked() override;
};

}  // namespace kelvane
