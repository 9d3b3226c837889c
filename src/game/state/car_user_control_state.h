// The static part of the player's bike control: the race-end flag that
// hides the touch steering buttons and the brake flag the race camera
// reads. The CarUserControl component derives from this.
#pragma once

namespace kelvane {

struct CarUserControlState {
  static inline bool mobileInputFlag = false;  // set at the race end: the touch steering buttons hide
  static inline bool breakFlag = false;        // the brake is held
  static void Reset() {
    mobileInputFlag = false;
    breakFlag = false;
  }
};

}  // namespace kelvane
