// The crash alert of a level. When the player has crashed (the race waits
// at GameState::kCrashed) it pops up an alert with a random riding tip,
// asks for an interstitial and stands the game still behind it; the
// alert's buttons restart the level, continue the race or go home.
//
// CrashAlertButton is one of the alert's buttons: `action` names the
// handler's operation it runs when clicked.
#pragma once

#include <array>
#include <string>

#include "game/race/touch_button.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
class Transform;
}  // namespace kv

namespace kelvane {

class ButtonHandler : public kv::Component {
  KV_COMPONENT(ButtonHandler)
 public:
  kv::Transform* crashAlert = nullptr;  // the alert panel
  kv::Text* helpText = nullptr;         // the tip inside it
  std::array<std::string, 3> txtArray;  // the tips, filled at start-up
  static constexpr size_t kJumpTip = 1;  // the one about hurdles

  static constexpr double kAlertDelay = 0.1;          // seconds of game time before the alert shows
  static constexpr double kAlertTimeScale = 0.000001;  // game seconds per real second behind the alert

  static void Reflect(kv::Fields<ButtonHandler>& f);
  void Awake() override;
  void Start() override;
  void Update() override;

  void onRestart();
  void onContinue();
  void onHome();
  bool Shown() const;  // the alert is up

  // Puts a tip that fits the level into helpText.
  void ShowRandomTip();

 private:
  kv::Routine ShowAlert();
};

class CrashAlertButton : public ButtonListener {
  KV_COMPONENT(CrashAlertButton)
 public:
  ButtonHandler* handler = nullptr;  // the level's crash alert
  std::string action;                // "onRestart", "onContinue" or "onHome"

  static void Reflect(kv::Fields<CrashAlertButton>& f);
  void OnStart() override;
  void OnButtonClicked() override;
};

}  // namespace kelvane
