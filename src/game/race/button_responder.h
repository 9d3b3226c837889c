// The numbered on-screen buttons of the overlay and the race HUD, told apart
// by `buttonNumber`:
//
//   1 area scene, 2 help, 3 home (each behind the loading screen),
//   4 look-back while held, 5 pause (only while racing), 6 resume,
//   7 restart, 8 next level (after the last one: the level list), 11 jump,
//   100 close the alert.
//
// Any other number only clicks. While an alert is up (alertStatus not 0)
// every button but 100 is disabled. The rider's buttons (home, look back,
// pause, resume, restart, next, jump) speak through the rider's controls
// (game/state/rider_input.h), which act on them once the frame's updates ran.
//
// FocusPause pauses the race as the pause button does when the window loses
// the focus (the phone's home button, a call, another window).
#pragma once

#include <cstdint>

#include "game/race/touch_button.h"

namespace kv {
class World;
}

namespace kelvane {

class ButtonResponder : public ButtonListener {
  KV_COMPONENT(ButtonResponder)
 public:
  int32_t buttonNumber = 0;
  bool prevStatus = false;  // unused

  static constexpr double kPausedTimeScale = 0.001;
  enum Number : int32_t { kHome = 3, kLookBack = 4, kPause = 5, kResume = 6, kRestart = 7, kNext = 8, kJump = 11 };

  ButtonResponder() {
    scaleOnHold = true;
    ConstantPercentage = 5.5f;
  }
  static void Reflect(kv::Fields<ButtonResponder>& f);

  void OnStart() override;
  void OnUpdate() override;
  void OnButtonHold() override;
  void OnButtonExit() override;
  void OnButtonClicked() override;

  // The pause of button 5: only while racing, asks for an interstitial,
  // shows the pause menu and slows game time to a near stop. True if it paused.
  static bool PauseRace(kv::World& world);
  // What the button with this number does when the rider's press of it acts.
  static void Perform(kv::World& world, int32_t buttonNumber);
};

class FocusPause : public kv::Component {
  KV_COMPONENT(FocusPause)
 public:
  void Update() override;
};

}  // namespace kelvane
