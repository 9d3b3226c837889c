// The classic main menu: a splash, the main menu (start, sound, language,
// help, more apps), the track screen (track picture with arrows, laps), the
// bike screen (bike and rider colours on the shown model, play), the
// language screen with eight flags, the help screen and the more-apps
// screen, all pictures and texts of one scene shown in groups. It reads the
// first touch (or a mouse click) itself, and keys and pads through a marker
// it moves between the shown buttons.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/state/screen_state.h"
#include "game/menus/legacy/pad_focus.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class AudioSource;
class GameObject;
class GuiText;
class GuiTexture;
}  // namespace kv

namespace kelvane {

// The colours of the classic bike screen, shared with the race: bike paints
// (the model's own paint is index 3) and rider suits (index 0 is its own).
const std::vector<std::string>& BikePaints();
const std::vector<std::string>& RiderSuits();
// Dresses a bike model: every part painted in `paintFrom` takes paint
// `paint`, every part in `suitFrom` takes suit `suit` (indices wrap).
void DressBike(kv::GameObject& model, int paint, int suit, const std::string& paintFrom = "bike_orange",
               const std::string& suitFrom = "bike_blue");

class firstscreenbuttonlistner : public kv::Component, public FirstScreenState {
  KV_COMPONENT(firstscreenbuttonlistner)
 public:
  // Pictures (texture names) and materials set in the scene.
  std::vector<std::string> levelbuttonimage;  // one per level; empty: the level covers
  std::vector<std::string> startButtonTexure, AppStoreButtonTexure;
  std::vector<std::string> moreAppTexture;    // pictures of the other apps
  std::vector<std::string> moreAppTitle;      // their names, shown under the picture
  std::vector<std::string> PlayerCarColor_L;  // bike paint materials; empty: BikePaints()
  std::vector<std::string> CharacterColor;    // rider suit materials; empty: RiderSuits()
  std::string LeftArrowEnableTexture = "arrow_left", LeftArrowDisableTexture = "arrow_left";
  std::string RightArrowEnableTexture = "arrow_right", RightArrowDisableTexture = "arrow_right";
  std::string PlusButtonEnableTexture = "legacy_plus", PlusButtonDisableTexture = "legacy_plus";
  std::string MinusButtonEnableTexture = "legacy_minus", MinusButtonDisableTexture = "legacy_minus";
  std::string SoundButtonEnableTexture = "sound_on", SoundButtonDisableTexture = "sound_off";
  std::string HelpBackground_Touch = "help_touch", HelpBackground_Tilt = "help_tilt";
  std::string button_font, title_font, button_font_ipad, title_font_ipad;
  kv::GameObject* carModel = nullptr;        // the shown bike
  kv::GameObject* characterModel = nullptr;  // the shown rider (part of the bike model or not)
  std::string backScene = "FirstScene";      // where Escape goes from the main menu

  // Kept by the code.
  int32_t Level_Number_LevelScreen = 1;
  int32_t moreAppSelectedIndex = 0;
  bool isipadMode = false;
  bool touchtostartenabled = true;
  std::vector<bool> levelallowed = std::vector<bool>(8, false);
  kv::AudioSource* launchMusic = nullptr;
  kv::AudioSource* backgroundMusic = nullptr;

  std::vector<std::string> moreAppURLField;            // the scene's configuration of moreAppURL

  static void Reflect(kv::Fields<firstscreenbuttonlistner>& f);
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void setLabelText();
  void setSelectedLang(int index);
  void setSelectedCharacter();
  void setSelectedColor();
  void setButtonPositionsForiPhone();
  void EnableMenuScreenButtons();
  void DisableMenuScreenButtons();
  void updateLevelRightLeftButtonTexture();
  void updateLapPlusMinusButtonTexture();
  void updateSoundButtonTexture();
  void PlayButtonSound();
  void loadlevel(int levelno, kv::GameObject* picture);
  // The touch handling of one pointer coming down at `at` (screen pixels).
  void HandleTouch(const kv::Vec2& at);

  // Names of the screens' groups, for tests: "splash", "main", "level", "bike",
  // "language", "help", "moreapps", "loading"; the one shown, or "" in between.
  std::string shownScreen() const;
  kv::GameObject* focused() const { return focused_; }

 private:
  kv::GameObject* O(const std::string& name) const;
  kv::GuiTexture* P(const std::string& name) const;
  kv::GuiText* T(const std::string& name) const;
  void ShowGroup(const std::string& group, bool on);
  bool Shown(const std::string& name) const;
  bool Hit(const std::string& name, const kv::Vec2& at) const;
  void EndSplash(bool touched);
  void ShowMainMenu();
  void HideMainMenu();
  void ShowLevelPicture();
  void UpdateMoreApp();
  void Keys();
  kv::Routine firstScreenWaitandStart();
  kv::Routine animateStartButton();
  kv::Routine animateAppStoreButton();
  kv::Routine showMenuAfter();

  std::map<std::string, kv::GameObject*> objects_;
  std::map<std::string, std::vector<std::string>> groups_;
  kv::AudioSource* click_ = nullptr;
  kv::GameObject* focused_ = nullptr;
  kv::GameObject* marker_ = nullptr;
  PadSteps steps_;  // arrow and stick pushes
  bool storeAnimating_ = false;
  float spin_ = 0;
  int levelCount_ = 8;
  bool in_touch_ = false;  // HandleTouch called for a real pointer
};

}  // namespace kelvane
