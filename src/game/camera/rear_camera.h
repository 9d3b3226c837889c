// A drag control for the look-back flag: while a finger (or the mouse) holds
// it during the race it sets CameraControl::backCam, and its release clears
// it. The race camera copies the look-back button's flag over backCam every
// physics step, so it is that button which decides what the rear view shows.
#pragma once

#include "game/race/touch_button.h"

namespace kelvane {

class RearCamera : public kit::ButtonListener {
  KV_COMPONENT(RearCamera)
 public:
  static void Reflect(kv::Fields<RearCamera>& f);
  void OnButtonHold() override;
  void OnButtonUp() override;
};

}  // namespace kelvane
