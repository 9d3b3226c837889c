#include "game/race/keyboard_shortcuts.h"

#include "game/race/button_responder.h"
#include "game/race/crash_alert.h"
#include "game/state/monitor_state.h"
#include "game/state/rider_input.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace kelvane {

bool KeyboardShortcuts::Click(int32_t buttonNumber) {
  for (ButtonResponder* b : world().FindObjectsOfType<ButtonResponder>())
    if (b->buttonNumber == buttonNumber && b->isActiveAndEnabled() && b->isEnabled) {
      b->OnButtonClicked();
      return true;
    }
  return false;
}

void KeyboardShortcuts::Update() {
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  using kv::Key;
  using kv::PadButton;
  const bool pause = in->GetButtonDown("Cancel") || in->GetKeyDown(Key::kP) || in->GetGamepadButtonDown(PadButton::kStart);
  const bool confirm = in->GetButtonDown("Submit");
  const bool jump = in->GetButtonDown("Jump");

  // The result panels: Enter goes on (Next after a win, Retry after a loss), Escape goes home.
  const bool won = MonitorState::gameStatus == GameStatus::kWonResultsShown;
  const bool lost = MonitorState::gameStatus == GameStatus::kLostResultsShown;
  if (won || lost) {
    if (confirm) Click(won ? 8 : 7);
    else if (in->GetButtonDown("Cancel")) Click(3);
    return;
  }
  if (pause) {
    if (MonitorState::gameStatus == GameStatus::kPaused)
      Click(6);  // resume
    else
      Click(5);  // pause (the button itself only pauses a running race)
  }
  if (confirm || jump) {
    ButtonHandler* alert = world().FindObjectOfType<ButtonHandler>();
    if (alert && alert->Shown()) {
      RiderControls::pending.resume = true;  // the alert's continue
    } else if (jump) {
      Click(11);
    }
  }
  // Look back while the key is held; let go of the view only if the key took it.
  const bool held = in->GetKey(Key::kR) || in->GetGamepadButton(PadButton::kRightShoulder);
  if (held && !lookingBack_ && MonitorState::gameStatus == GameStatus::kRacing) {
    RiderControls::lookBackHolds |= kLookBackKey;
    lookingBack_ = true;
  } else if (!held && lookingBack_) {
    RiderControls::lookBackHolds &= static_cast<uint8_t>(~kLookBackKey);
    lookingBack_ = false;
  }
}

KV_REGISTER_COMPONENT(KeyboardShortcuts)

}  // namespace kelvane
