// Press feedback for the mouse-only buttons: while pressed the button grows
// (zoomType zoomIn) or shrinks (zoomOut) a little, and springs back to its
// rest scale on release. Presses are ignored while the locked-level alert
// is up.
#pragma once

#include <cstdint>

#include "game/race/touch_button.h"

namespace kelvane {

class AkButtonResponder : public AkButtonListener {
  KV_COMPONENT(AkButtonResponder)
 public:
  int32_t buttonNumber = 0;
  int32_t isPressed = 0;  // unused

  static constexpr float kZoomIn = 1.2f;    // scale factor while pressed, zoomIn
  static constexpr float kZoomOut = 0.9f;   // scale factor while pressed, zoomOut
  static constexpr double kPressSeconds = 0.08;

  AkButtonResponder() {
    scaleOnHold = true;
    ConstantPercentage = 5.5f;
  }
  static void Reflect(kv::Fields<AkButtonResponder>& f);
  void OnStart() override;
  void OnDisable() override;
  void OnButtonDown() override;
  void OnButtonUp() override;

 private:
  void Tween(const kv::Vec3& target);
  bool started_ = false;  // ActualScale has been taken
};

}  // namespace kelvane
