/*
 * Connects menu buttons to stored settings, panels and scene changes. The settings buttons read
 * their value in OnStart and show it; a click then changes the shared state, writes the store,
 * updates the display and plays the click sound. OnUpdate decides through isEnabled whether a
 * button takes presses: the lap buttons go by their limits, the others by the absence of an alert,
 * and loading counts as an alert.
 */
#include "game/menus/settings_buttons.h"

#include "game/audio/music_player.h"
#include "game/ghost/ghost_rider.h"
#include "game/localization/language.h"
#include "game/localization/strings.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

void ClickSound() {
  if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
}

bool NoAlert() { return Monitor::alertStatus == AlertStatus::kNone; }

}  // namespace

// The loading status is raised before the load is requested, which disables the buttons that test
// NoAlert at their next update and stops MenuScene's keys. Without a Monitor object the load still
// goes ahead, but activateLoading is not called.
void LoadBehindLoadingScreen(kv::World& world, const std::string& scene) {
  Monitor::alertStatus = AlertStatus::kLoading;
  if (Monitor::delegateObject) Monitor::delegateObject->activateLoading();
  Monitor::gameStatus = GameStatus::kIdle;
  world.scenes().Load(scene);
}

// ---------------------------------------------------------------- language

void ButtonResponderLanguage::Reflect(kv::Fields<ButtonResponderLanguage>& f) {
  ReflectTinting(f);
  f.Add("buttonNumber", &ButtonResponderLanguage::buttonNumber)
      .Add("GlowButton", &ButtonResponderLanguage::GlowButton)
      .Add("textComponent", &ButtonResponderLanguage::textComponent)
      .Add("textures", &ButtonResponderLanguage::textures);
}

void ButtonResponderLanguage::OnStart() {
  kv::Store& store = world().store();
  if (buttonNumber == 100) {
    LanguageStartUp(store, Constant_Init::SelectLanguage);
    const size_t i = static_cast<size_t>(Constant_Init::SelectLanguage);
    // A language with no picture in the list leaves the opener's picture as it was. Otherwise the
    // click, release and exit pictures become the flag too, so those states do not name a
    // different one.
    if (i < textures.size()) {
      ShowPicture(textures[i]);
      buttonClicked = buttonUp = buttonExit = textures[i];
    }
    return;
  }
  // The button whose number is stored draws the marker to itself; with nothing stored that is
  // button 0.
  if (store.GetInt(keys::kSelectedLang, 0) == buttonNumber && GlowButton) GlowButton->SetPosition(transform().position());
  if (textComponent) textComponent->text = ConstantStrings::selectLanguage;
}

void ButtonResponderLanguage::OnUpdate() { isEnabled = NoAlert(); }

void ButtonResponderLanguage::OnButtonClicked() { respondToButtonClick(); }

void ButtonResponderLanguage::respondToButtonClick() {
  if (buttonNumber == 100) {
    world().scenes().Load("Language");
    ClickSound();
    return;
  }
  if (buttonNumber < 0 || buttonNumber >= kLanguageCount) return;
  if (GlowButton) GlowButton->SetPosition(transform().position());
  ChooseLanguage(world().store(), buttonNumber);
  // Read after ChooseLanguage, so a title changed by the choice shows at once.
  if (textComponent) textComponent->text = ConstantStrings::selectLanguage;
  ClickSound();
}

KV_REGISTER_COMPONENT(ButtonResponderLanguage)

// ---------------------------------------------------------------- laps

void ButtonResponderLaps::Reflect(kv::Fields<ButtonResponderLaps>& f) {
  ReflectTinting(f);
  f.Add("buttonNumber", &ButtonResponderLaps::buttonNumber)
      .Add("totalLaps", &ButtonResponderLaps::totalLaps)
      .Add("lapCountText", &ButtonResponderLaps::lapCountText);
}

void ButtonResponderLaps::ShowCount() {
  // Noting the version here keeps OnUpdate from rewriting the text until the language changes
  // again.
  shownVersion_ = LanguageVersion();
  if (lapCountText) lapCountText->text = ConstantStrings::LAP_COUNT + ": " + std::to_string(Monitor::lapCount);
}

void ButtonResponderLaps::OnStart() {
  // The monitor mirrors the stored setting at its start-up; a menu opened
  // before it reads the store itself.
  if (Monitor::lapCount < 1) Monitor::lapCount = world().store().GetInt(keys::kLapCount, keys::kLapCountDefault);
  ShowCount();
}

void ButtonResponderLaps::OnUpdate() {
  // With totalLaps at 6, plus is off at 6 laps and minus at 1. The faded alpha is 50 / 255, about
  // 0.2.
  isEnabled = buttonNumber < 0 ? Monitor::lapCount > 1 : Monitor::lapCount < totalLaps;
  const float alpha = isEnabled ? 1.0f : 50.0f / 255.0f;
  if (imageComponent) imageComponent->color.a = alpha;
  normalColor.a = alpha;
  for (kv::Transform* c : transform().children())
    if (auto* t = c->gameObject().GetComponent<kv::Text>()) t->color.a = alpha;
  if (shownVersion_ != LanguageVersion()) ShowCount();
}

void ButtonResponderLaps::OnButtonClicked() { respondToButtonClick(); }

void ButtonResponderLaps::respondToButtonClick() {
  // No limit is tested here: the range 1 to totalLaps rests on OnUpdate having cleared isEnabled,
  // so any other caller must check it first.
  Monitor::lapCount += buttonNumber < 0 ? -1 : 1;
  world().store().SetInt(keys::kLapCount, Monitor::lapCount);
  ShowCount();
  ClickSound();
}

KV_REGISTER_COMPONENT(ButtonResponderLaps)

// ---------------------------------------------------------------- toggles

void ButtonToggle::Reflect(kv::Fields<ButtonToggle>& f) {
  ReflectTinting(f);
  f.Add("buttonNumber", &ButtonToggle::buttonNumber).Add("isOn", &ButtonToggle::isOn);
}

// Exchanges the shown and held pictures, so a second call restores the first. Without an image the
// switch still flips and stores its value.
void ButtonToggle::Swap() {
  if (!rawImage) return;
  tempTexture = rawImage->texture;
  rawImage->texture = heldTexture;
  heldTexture = tempTexture;
}

void ButtonToggle::OnStart() {
  buttonEnter = buttonDown = buttonHold = buttonClicked = buttonUp = buttonExit = "";
  const char* key = buttonNumber == 1   ? keys::kMusic
                    : buttonNumber == 2 ? keys::kEffects
                    : buttonNumber == 3 ? kGhostsKey
                                        : nullptr;
  if (!key) return;
  // A switch never stored (0) is on: the music player stores its two as 1 at
  // its creation; the ghosts' stays 0 until the player flips it.
  isOn = world().store().GetInt(key, 0) != keys::kOff;
  // The picture set in the scene stands for on, so a switch stored as off needs one swap to match
  // isOn.
  if (!isOn) Swap();
}

void ButtonToggle::OnUpdate() { isEnabled = NoAlert(); }

void ButtonToggle::OnButtonClicked() { respondToButtonClick(); }

void ButtonToggle::respondToButtonClick() {
  Swap();
  isOn = !isOn;
  const int value = isOn ? keys::kOn : keys::kOff;
  // Music and effects also update Monitor's copy beside the store; ghosts go to the store alone.
  // Another number flips the picture but stores nothing.
  if (buttonNumber == 1) {
    world().store().SetInt(keys::kMusic, value);
    Monitor::isMusicOn = value;
  } else if (buttonNumber == 2) {
    world().store().SetInt(keys::kEffects, value);
    Monitor::isEffectsOn = value;
  } else if (buttonNumber == 3) {
    world().store().SetInt(kGhostsKey, value);  // read by the next race's ghost rider
  }
  ClickSound();
}

KV_REGISTER_COMPONENT(ButtonToggle)

// ---------------------------------------------------------------- help texts

void HelpControlsButtonScript1::Reflect(kv::Fields<HelpControlsButtonScript1>& f) {
  f.Add("accleraterGuiText", &HelpControlsButtonScript1::accleraterGuiText)
      .Add("BrakeGuiText", &HelpControlsButtonScript1::BrakeGuiText)
      .Add("HelpTitle_GUIText", &HelpControlsButtonScript1::HelpTitle_GUIText)
      .Add("Help4_GUIText", &HelpControlsButtonScript1::Help4_GUIText);
}

// Copies the strings once; a later language change does not reach these texts unless Start runs
// again.
void HelpControlsButtonScript1::Start() {
  if (accleraterGuiText) accleraterGuiText->text = ConstantStrings::HelpText_1;
  if (BrakeGuiText) BrakeGuiText->text = ConstantStrings::HelpText_2;
  if (HelpTitle_GUIText) HelpTitle_GUIText->text = ConstantStrings::HelpText_5;
  if (Help4_GUIText) Help4_GUIText->text = ConstantStrings::HelpText_6;
}

KV_REGISTER_COMPONENT(HelpControlsButtonScript1)

// ---------------------------------------------------------------- panels and scenes

void PanelButton::Reflect(kv::Fields<PanelButton>& f) {
  ReflectTinting(f);
  f.Add("show", &PanelButton::show).Add("hide", &PanelButton::hide);
}

void PanelButton::OnUpdate() { isEnabled = NoAlert(); }

void PanelButton::OnButtonClicked() {
  // Hiding first means that a panel named in both fields ends up shown.
  if (hide) hide->gameObject().SetActive(false);
  if (show) show->gameObject().SetActive(true);
  ClickSound();
}

KV_REGISTER_COMPONENT(PanelButton)

void SceneButton::Reflect(kv::Fields<SceneButton>& f) {
  ReflectTinting(f);
  f.Add("scene", &SceneButton::scene);
}

void SceneButton::OnUpdate() { isEnabled = NoAlert(); }

// The load raises the loading status, so OnUpdate keeps this button disabled after the click until
// the status is none again.
void SceneButton::OnButtonClicked() {
  ClickSound();
  LoadBehindLoadingScreen(world(), scene);
}

KV_REGISTER_COMPONENT(SceneButton)

}  // namespace kelvane
