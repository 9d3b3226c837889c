// The settings controls of the menus (current style, on the touch button
// framework):
//
//   ButtonResponderLanguage  0..7 pick that language on the language screen
//                            (a marker moves onto the chosen one); 100 is the
//                            opener that shows the current flag and leads there
//   ButtonResponderLaps      +1 / -1 the laps of a race, 1 .. totalLaps; a
//                            button at its limit fades and ignores presses
//   ButtonToggle             1 music, 2 sound effects, 3 ghost riders: flips and
//                            stores 1 / 2
//   HelpControlsButtonScript1  fills the help screen's four texts
//
// And the plain controls that move between a menu's panels and scenes:
//   PanelButton  hides one panel and shows another
//   SceneButton  the loading screen, then a scene by name
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/race/touch_button.h"

namespace kv {
class Text;
class Transform;
}  // namespace kv

namespace kelvane {

class ButtonResponderLanguage : public ButtonListener {
  KV_COMPONENT(ButtonResponderLanguage)
 public:
  int32_t buttonNumber = 0;              // 0..7 a language; 100 the opener
  kv::Transform* GlowButton = nullptr;   // marker moved onto the current language's button
  kv::Text* textComponent = nullptr;     // the screen's title
  std::vector<std::string> textures;     // the opener's flag per language
  ButtonResponderLanguage() {
    scaleOnHold = true;
    ConstantPercentage = 5.5f;
  }
  static void Reflect(kv::Fields<ButtonResponderLanguage>& f);
  void OnStart() override;
  void OnUpdate() override;
  void OnButtonClicked() override;
  void respondToButtonClick();
};

class ButtonResponderLaps : public ButtonListener {
  KV_COMPONENT(ButtonResponderLaps)
 public:
  int32_t buttonNumber = 1;  // 1 plus, -1 minus
  int32_t totalLaps = 6;     // the largest lap count
  kv::Text* lapCountText = nullptr;
  ButtonResponderLaps() {
    scaleOnHold = true;
    ConstantPercentage = 5.5f;
  }
  static void Reflect(kv::Fields<ButtonResponderLaps>& f);
  void OnStart() override;
  void OnUpdate() override;
  void OnButtonClicked() override;
  void respondToButtonClick();

 private:
  void ShowCount();
  int shownVersion_ = -1;
};

class ButtonToggle : public ButtonListener {
  KV_COMPONENT(ButtonToggle)
 public:
  int32_t buttonNumber = 1;  // 1 music, 2 effects, 3 ghosts
  bool isOn = true;
  std::string tempTexture;   // the picture being swapped
  ButtonToggle() {
    scaleOnHold = true;
    ConstantPercentage = 5.5f;
  }
  static void Reflect(kv::Fields<ButtonToggle>& f);
  void OnStart() override;
  void OnUpdate() override;
  void OnButtonClicked() override;
  void respondToButtonClick();

 private:
  void Swap();
};

class HelpControlsButtonScript1 : public kv::Component {
  KV_COMPONENT(HelpControlsButtonScript1)
 public:
  kv::Text* accleraterGuiText = nullptr;  // HelpText_1
  kv::Text* BrakeGuiText = nullptr;       // HelpText_2
  kv::Text* HelpTitle_GUIText = nullptr;  // HelpText_5
  kv::Text* Help4_GUIText = nullptr;      // HelpText_6
  static void Reflect(kv::Fields<HelpControlsButtonScript1>& f);
  void Start() override;
};

class PanelButton : public ButtonListener {
  KV_COMPONENT(PanelButton)
 public:
  kv::Transform* show = nullptr;
  kv::Transform* hide = nullptr;
  static void Reflect(kv::Fields<PanelButton>& f);
  void OnUpdate() override;
  void OnButtonClicked() override;
};

class SceneButton : public ButtonListener {
  KV_COMPONENT(SceneButton)
 public:
  std::string scene;
  static void Reflect(kv::Fields<SceneButton>& f);
  void OnUpdate() override;
  void OnButtonClicked() override;
};

// The loading screen (pop-up status 1, the screen status back to 0), then `scene`.
void LoadBehindLoadingScreen(kv::World& world, const std::string& scene);

}  // namespace kelvane
