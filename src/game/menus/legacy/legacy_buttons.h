// The classic screens' buttons: pictures that react to the pointer coming
// down on them and being released on them, plus keys and pads through
// LegacyButtonFocus (arrows move a marker between the buttons, Enter or a
// pad's A presses the marked one, Escape or B goes back).
//
// The area and level picker keeps its own keys: "A-" a (-1 locked, 0 open)
// and "A-" a "-L-" l (-1 locked, 0 open, 1..3 stars). Its areas are rows of
// `levelsPerArea` levels of the game's level list (area a, level l is level
// (a - 1) x levelsPerArea + l); the picker opens and stars them from that
// list's progress, so it advances exactly as the game does.
#pragma once

#include <string>
#include <vector>

#include "game/state/screen_state.h"
#include "game/menus/legacy/pad_focus.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
class GuiTexture;
class GuiText;
}  // namespace kv

namespace kelvane {

class LegacyButton : public kv::Component {
 public:
  void Update() override;
  void OnDisable() override { pointer_ = -1; }  // a press under way ends with the button
  virtual void OnPress() {}
  virtual void OnRelease() {}         // released over the button
  virtual void OnReleaseOutside() {}  // released elsewhere after a press on it
  kv::GuiTexture* picture() const;
  void SetPicture(const std::string& texture);
  // Press and release at once (keys, pads).
  void Click();

 private:
  int pointer_ = -1;  // the pointer that came down on it, -1 none
};

class LanguageSceneButtonGlow : public LegacyButton {
  KV_COMPONENT(LanguageSceneButtonGlow)
 public:
  kv::GameObject* GlowButton = nullptr;
  int32_t MyNumber = 1;
  kv::GuiText* SelectLangText = nullptr;
  static void Reflect(kv::Fields<LanguageSceneButtonGlow>& f);
  void Start() override;
  void OnRelease() override;

 private:
  void MoveGlow();
};

class FirstScreenLanguageButton : public LegacyButton {
  KV_COMPONENT(FirstScreenLanguageButton)
 public:
  std::vector<std::string> LanguageTexture;  // flag pictures by language index
  static void Reflect(kv::Fields<FirstScreenLanguageButton>& f);
  void Awake() override;
  void OnRelease() override;
};

class SelectAeraScript : public LegacyButton, public SelectAeraScriptState {
  KV_COMPONENT(SelectAeraScript)
 public:
  int32_t AreaValue = 1;
  int32_t thisAreaValue = 0;  // added to a level number of the area to get the game's level number
  std::string Next_Scene_Name = "LevelScene";
  std::vector<std::string> selectAeraTexture;      // [0] pressed, [1] normal
  std::vector<std::string> lockSelectAreaTexture;  // [0] pressed, [1] normal
  int32_t AreaPlayerprefValue = -1;
  kv::GameObject* LoadingTexture = nullptr;
  kv::GuiText* selectArea = nullptr;
  kv::GuiText* caption = nullptr;  // the area's name under the button

  static void Reflect(kv::Fields<SelectAeraScript>& f);
  void Start() override;
  void Update() override;  // also keeps the captions in the language chosen last
  void OnPress() override;
  void OnRelease() override;
  void OnReleaseOutside() override;

 private:
  void SetCaptions();
  int captionsVersion_ = -1;
};

class LevelOpeningScript : public LegacyButton, public LevelOpeningScriptState {
  KV_COMPONENT(LevelOpeningScript)
 public:
  int32_t LevelValue = 1;
  std::string levelTexture_Normal, levelTexture_Glow, lock_levelTexture_Normal, lock_levelTexture_Glow;
  std::string levelTexture_Star_1, levelTexture_Star_2, levelTexture_Star_3;
  int32_t PlayrePrefValue = -1;
  int32_t level_to_open = 0;
  kv::GameObject* LoadingTexture = nullptr;
  kv::GuiText* caption = nullptr;  // the level's number on the button

  static void Reflect(kv::Fields<LevelOpeningScript>& f);
  void Start() override;
  void OnPress() override;
  void OnRelease() override;
  void OnReleaseOutside() override;

 private:
  void ShowValue();
};

class To_Load_Scene : public LegacyButton {
  KV_COMPONENT(To_Load_Scene)
 public:
  std::string NormalTexture, GlowTexture;
  std::string levelname = "FirstScene";
  kv::GameObject* LoadingGuiTexture = nullptr;
  static void Reflect(kv::Fields<To_Load_Scene>& f);
  void Awake() override;
  void OnPress() override;
  void OnRelease() override;
  void OnReleaseOutside() override;
};

// HelpBack, Button_Home and PlayButton: a glow picture while pressed.
class GlowButton : public LegacyButton {
 public:
  std::string textureNormal, textureGlow;
  void Start() override;
  void OnPress() override;
  void OnRelease() override;
  void OnReleaseOutside() override;
};

class HelpBack : public GlowButton {
  KV_COMPONENT(HelpBack)
 public:
  static void Reflect(kv::Fields<HelpBack>& f);
  void OnRelease() override;
};

class Button_Home : public GlowButton {
  KV_COMPONENT(Button_Home)
 public:
  static void Reflect(kv::Fields<Button_Home>& f);
  void OnRelease() override;
};

class PlayButton : public GlowButton {
  KV_COMPONENT(PlayButton)
 public:
  static void Reflect(kv::Fields<PlayButton>& f);
};

class Button_Retry : public GlowButton {
  KV_COMPONENT(Button_Retry)
 public:
  kv::GameObject* LoadingScreen = nullptr;
  kv::GameObject* LoadingGUIText = nullptr;
  static void Reflect(kv::Fields<Button_Retry>& f);
  void OnRelease() override;
};

// The help overlay: holds the game all but still and blinks its "tap to
// continue" text until it is pressed.
class HelpScreen : public LegacyButton, public HelpScreenState {
  KV_COMPONENT(HelpScreen)
 public:
  bool helpFlagLevelWise = true;
  bool oncePerRun = false;  // shown only the first time its scene opens in a run
  kv::GameObject* Tap_To_Continue = nullptr;
  kv::GameObject* hideWhileShown = nullptr;  // the screen under the overlay, hidden while it is up
  bool blinkFlag = true;
  static void Reflect(kv::Fields<HelpScreen>& f);
  void Start() override;
  void OnPress() override;

 private:
  kv::Routine Blink();
};

class HelpControlsButtonScript : public kv::Component {
  KV_COMPONENT(HelpControlsButtonScript)
 public:
  kv::GuiText* accleraterGuiText = nullptr;
  kv::GuiText* BrakeGuiText = nullptr;
  kv::GuiText* HelpTitle_GUIText = nullptr;
  kv::GuiText* Help4_GUIText = nullptr;
  static void Reflect(kv::Fields<HelpControlsButtonScript>& f);
  void Start() override;
};

class ChangeScene : public kv::Component, public ChangeSceneState {
  KV_COMPONENT(ChangeScene)
 public:
  std::vector<std::string> sceneNamesArray{"AppPromoScene", "New Scene", "New Scene 1"};
  static void Reflect(kv::Fields<ChangeScene>& f);
  void nextScene();
};

// The picker's first-run defaults and its catching up with the game's level list.
class SetDefaultValues : public kv::Component {
  KV_COMPONENT(SetDefaultValues)
 public:
  int32_t levelsPerArea = 6;
  static void Reflect(kv::Fields<SetDefaultValues>& f);
  void Awake() override;
};

// Keys and pads for a classic screen's buttons.
class LegacyButtonFocus : public kv::Component {
  KV_COMPONENT(LegacyButtonFocus)
 public:
  kv::GameObject* marker = nullptr;  // a picture put round the marked button
  std::string cancelScene = "FirstScreen";
  static void Reflect(kv::Fields<LegacyButtonFocus>& f);
  void Update() override;
  LegacyButton* focused() const { return focused_; }

 private:
  LegacyButton* focused_ = nullptr;
  PadSteps steps_;  // arrow and stick pushes
};

// Keeps its text showing an entry of the classic screens' texts, in the
// language applied last.
class LegacyCaption : public kv::Component {
  KV_COMPONENT(LegacyCaption)
 public:
  std::string entry;
  static void Reflect(kv::Fields<LegacyCaption>& f);
  void Start() override;
  void Update() override;

 private:
  int shownVersion_ = -1;
};

}  // namespace kelvane
