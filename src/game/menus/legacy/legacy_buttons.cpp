/*
 * Turns pointer, key and pad input into the actions of the classic picture buttons and fills the
 * area and level picker from stored progress. LegacyButton::Update calls the press and release
 * hooks that the button classes override, and LegacyButtonFocus reaches the same hooks through
 * Click. An area button leaves its choice in selectedArea and setvalue, which the level buttons
 * read in Start, so the choice must be made before their scene opens. SetDefaultValues writes the
 * picker's keys in Awake, ahead of the Start methods that read them. The help overlay slows the
 * world's clock and holds back the other buttons while it is up.
 */
#include "game/menus/legacy/legacy_buttons.h"

#include <algorithm>
#include <cmath>

#include "game/art/legacy_art.h"
#include "game/audio/music_player.h"
#include "game/menus/legacy/legacy_common.h"
#include "game/menus/legacy/legacy_texts.h"
#include "game/menus/legacy/pad_focus.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/ui/gestures.h"
#include "platform/ui/legacy_gui.h"

namespace kelvane {

namespace {

// Object fields that a scene leaves unset are null, so callers can pass them here without a check
// of their own.
void Show(kv::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

// A scene that is not in the build is logged and gives false. Callers use the result to decide
// whether to show a loading picture or reset the time scale.
bool LoadScene(kv::World& w, const std::string& name) {
  if (w.scenes().BuildIndexOf(name) < 0) {
    kv::Log("no scene " + name + " in the build");
    return false;
  }
  return w.scenes().Load(name);
}

// Shows a picture during a scene load: the load happens at the frame's end,
// and a routine that waits 2 s then hides it again ends with the scene.
kv::Routine ShowForTwoSeconds(kv::GameObject* picture) {
  Show(picture, true);
  co_await kv::WaitForSeconds(2);
  Show(picture, false);
}

// Without a music player the delegate is null and the press is silent.
void PlayClick() {
  if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
}

}  // namespace

// ---------------------------------------------------------------- base

kv::GuiTexture* LegacyButton::picture() const { return GetComponent<kv::GuiTexture>(); }

// An empty name keeps the current picture, so a texture that was not set in the scene does not
// blank the button.
void LegacyButton::SetPicture(const std::string& texture) {
  if (auto* p = picture(); p && !texture.empty()) p->texture = texture;
}

// Runs both hooks without a hit test and without touching pointer_. The order matters: an area
// button, for example, stores its choice in OnPress and loads the next scene in OnRelease.
void LegacyButton::Click() {
  OnPress();
  OnRelease();
}

// Follows one pointer from its press to its release. If pointer 2 comes down on the picture,
// pointer_ becomes 2, and the release of pointer 3 is ignored until 2 comes up and sets it back to
// -1.
void LegacyButton::Update() {
  kv::Input* in = world().service<kv::Input>();
  kv::GuiTexture* pic = picture();
  if (!in || !pic || !pic->enabled()) return;
  // The help overlay, while it is up, covers every other button.
  if (auto* help = world().FindObjectOfType<HelpScreen>(); help && help != this && help->isActiveAndEnabled()) return;
  const kv::Vec2 screen = kv::ScreenSize(world());
  for (const kv::GesturePointer& p : kv::FramePointers(*in)) {
    // The test for pointer_ < 0 keeps a second finger from pressing a button that is already held.
    if (p.phase == kv::GesturePointer::kDown && pointer_ < 0 && pic->HitTest(p.position, screen)) {
      pointer_ = p.id;
      OnPress();
    } else if ((p.phase == kv::GesturePointer::kUp || p.phase == kv::GesturePointer::kCancelled) && p.id == pointer_) {
      pointer_ = -1;
      // A cancelled pointer takes the outside path even when it is over the picture, so the button
      // can restore its look without acting.
      if (p.phase == kv::GesturePointer::kUp && pic->HitTest(p.position, screen)) OnRelease();
      else OnReleaseOutside();
    }
    // A hook may have hidden or destroyed this button, as HelpScreen::OnPress does by hiding its
    // own object. The remaining pointers of the frame must then not reach it.
    if (!gameObject().activeInHierarchy() || isDestroyed()) return;
  }
}

// ---------------------------------------------------------------- language buttons

void LanguageSceneButtonGlow::Reflect(kv::Fields<LanguageSceneButtonGlow>& f) {
  f.Add("GlowButton", &LanguageSceneButtonGlow::GlowButton)
      .Add("MyNumber", &LanguageSceneButtonGlow::MyNumber)
      .Add("SelectLangText", &LanguageSceneButtonGlow::SelectLangText);
}

// Centres the glow on this button whatever their sizes. With a button inset x of 100 and width of
// 80 and a glow 100 wide, x becomes 100 + (80 - 100) / 2 = 90, so the glow sticks out 10 on each
// side.
void LanguageSceneButtonGlow::MoveGlow() {
  kv::GuiTexture* glow = GlowButton ? GlowButton->GetComponent<kv::GuiTexture>() : nullptr;
  kv::GuiTexture* pic = picture();
  if (!glow || !pic) return;
  // Both objects need the same position first, because the insets below are compared as offsets
  // from it.
  GlowButton->transform().SetPosition(transform().position());
  glow->pixelInset.x = pic->pixelInset.x + (pic->pixelInset.z - glow->pixelInset.z) / 2;
  glow->pixelInset.y = pic->pixelInset.y + (pic->pixelInset.w - glow->pixelInset.w) / 2;
}

void LanguageSceneButtonGlow::Start() {
  if (SelectLangText) SelectLangText->text = legacy::Current().selectLanguage;
  // Only the button of the current language moves the glow, so several buttons can share one glow
  // object.
  if (MyNumber == Constant_Init::SelectLanguage) MoveGlow();
}

void LanguageSceneButtonGlow::OnRelease() {
  MoveGlow();
  legacy::Choose(world(), MyNumber);
  // Read again after Choose, so the prompt follows the language just picked.
  if (SelectLangText) SelectLangText->text = legacy::Current().selectLanguage;
  PlayClick();
}
KV_REGISTER_COMPONENT(LanguageSceneButtonGlow)

void FirstScreenLanguageButton::Reflect(kv::Fields<FirstScreenLanguageButton>& f) {
  f.Add("LanguageTexture", &FirstScreenLanguageButton::LanguageTexture);
}

// The language is applied in Awake so that texts read in a Start method of the same scene already
// use it.
void FirstScreenLanguageButton::Awake() {
  Constant_Init::SelectLanguage = legacy::StartUpLanguage(world());
  legacy::ApplyLanguage(Constant_Init::SelectLanguage);
  const int i = Constant_Init::SelectLanguage;
  // An index outside the list leaves the picture the scene came with.
  if (i >= 0 && i < static_cast<int>(LanguageTexture.size())) SetPicture(LanguageTexture[i]);
}

void FirstScreenLanguageButton::OnRelease() {
  PlayClick();
  LoadScene(world(), "Language");
}
KV_REGISTER_COMPONENT(FirstScreenLanguageButton)

// ---------------------------------------------------------------- area buttons

void SelectAeraScript::Reflect(kv::Fields<SelectAeraScript>& f) {
  f.Add("AreaValue", &SelectAeraScript::AreaValue)
      .Add("thisAreaValue", &SelectAeraScript::thisAreaValue)
      .Add("Next_Scene_Name", &SelectAeraScript::Next_Scene_Name)
      .Add("selectAeraTexture", &SelectAeraScript::selectAeraTexture)
      .Add("lockSelectAreaTexture", &SelectAeraScript::lockSelectAreaTexture)
      .Add("LoadingTexture", &SelectAeraScript::LoadingTexture)
      .Add("selectArea", &SelectAeraScript::selectArea)
      .Add("caption", &SelectAeraScript::caption);
}

void SelectAeraScript::Start() {
  // An area with no level in this build is not shown.
  if (thisAreaValue + 1 > legacy::LevelCount(world())) {
    gameObject().SetActive(false);
    if (caption) caption->gameObject().SetActive(false);
    return;
  }
  SetCaptions();
  // From here on 0 means open and any other value means locked.
  AreaPlayerprefValue = world().store().GetInt(keys::Area(AreaValue), keys::kAreaDefault);
  if (AreaPlayerprefValue == 0 && selectAeraTexture.size() > 1) SetPicture(selectAeraTexture[1]);
  else if (lockSelectAreaTexture.size() > 1) SetPicture(lockSelectAreaTexture[1]);
  // The area on show looks pressed.
  if (AreaValue == selectedArea && AreaPlayerprefValue == 0 && !selectAeraTexture.empty()) {
    SetPicture(selectAeraTexture[0]);
    // Sets the level offset even if no area is pressed, so it agrees with the area shown as
    // selected.
    LevelOpeningScript::setvalue = thisAreaValue;
  }
}

void SelectAeraScript::SetCaptions() {
  // Remembers which text version the captions were built from, so Update rebuilds them only after
  // a language change.
  captionsVersion_ = legacy::Version();
  if (selectArea) selectArea->text = legacy::Current().SelectArea;
  if (caption) caption->text = legacy::Current().Area + std::to_string(AreaValue);
}

void SelectAeraScript::Update() {
  // The base call does the pointer handling; without it this override would leave the button dead
  // to touches.
  LegacyButton::Update();
  if (captionsVersion_ != legacy::Version()) SetCaptions();
}

void SelectAeraScript::OnPress() {
  // A locked area only changes its look; the selected area and the level offset stay as they were.
  if (AreaPlayerprefValue != 0) {
    if (!lockSelectAreaTexture.empty()) SetPicture(lockSelectAreaTexture[0]);
    return;
  }
  // Stored on the press because the release loads the next scene, whose level buttons read both
  // values in Start.
  selectedArea = AreaValue;
  if (!selectAeraTexture.empty()) SetPicture(selectAeraTexture[0]);
  LevelOpeningScript::setvalue = thisAreaValue;
}

void SelectAeraScript::OnRelease() {
  if (AreaPlayerprefValue != 0) {
    if (lockSelectAreaTexture.size() > 1) SetPicture(lockSelectAreaTexture[1]);
    return;
  }
  if (selectAeraTexture.size() > 1) SetPicture(selectAeraTexture[1]);
  PlayClick();
  if (LoadScene(world(), Next_Scene_Name)) StartCoroutine(ShowForTwoSeconds(LoadingTexture));
}

// OnPress has already made an open area the selected one, so it normally keeps its pressed look
// here. It returns to normal only if another area was pressed before this pointer came up.
void SelectAeraScript::OnReleaseOutside() {
  if (AreaPlayerprefValue != 0) {
    if (lockSelectAreaTexture.size() > 1) SetPicture(lockSelectAreaTexture[1]);
  } else if (selectAeraTexture.size() > 1 && AreaValue != selectedArea) {
    SetPicture(selectAeraTexture[1]);
  }
}
KV_REGISTER_COMPONENT(SelectAeraScript)

// ---------------------------------------------------------------- level buttons

void LevelOpeningScript::Reflect(kv::Fields<LevelOpeningScript>& f) {
  f.Add("LevelValue", &LevelOpeningScript::LevelValue)
      .Add("levelTexture_Normal", &LevelOpeningScript::levelTexture_Normal)
      .Add("levelTexture_Glow", &LevelOpeningScript::levelTexture_Glow)
      .Add("lock_levelTexture_Normal", &LevelOpeningScript::lock_levelTexture_Normal)
      .Add("lock_levelTexture_Glow", &LevelOpeningScript::lock_levelTexture_Glow)
      .Add("levelTexture_Star_1", &LevelOpeningScript::levelTexture_Star_1)
      .Add("levelTexture_Star_2", &LevelOpeningScript::levelTexture_Star_2)
      .Add("levelTexture_Star_3", &LevelOpeningScript::levelTexture_Star_3)
      .Add("LoadingTexture", &LevelOpeningScript::LoadingTexture)
      .Add("caption", &LevelOpeningScript::caption);
}

// The value is -1 for locked, 0 for open without stars and 1 to 3 for stars; anything else falls
// to the locked picture.
void LevelOpeningScript::ShowValue() {
  switch (PlayrePrefValue) {
    case 0: SetPicture(levelTexture_Normal); break;
    case 1: SetPicture(levelTexture_Star_1); break;
    case 2: SetPicture(levelTexture_Star_2); break;
    case 3: SetPicture(levelTexture_Star_3); break;
    default: SetPicture(lock_levelTexture_Normal); break;
  }
}

void LevelOpeningScript::Start() {
  // A level number the build does not have is not shown.
  if (LevelValue + setvalue > legacy::LevelCount(world())) {
    gameObject().SetActive(false);
    if (caption) caption->gameObject().SetActive(false);
    return;
  }
  // The key uses the number within the area, not the shifted one. A key that was never written
  // reads as -1, which is locked.
  PlayrePrefValue = world().store().GetInt(keys::AreaLevel(SelectAeraScript::selectedArea, LevelValue), -1);
  if (caption) caption->text = std::to_string(LevelValue + setvalue);
  ShowValue();
}

void LevelOpeningScript::OnPress() { SetPicture(PlayrePrefValue < 0 ? lock_levelTexture_Glow : levelTexture_Glow); }

void LevelOpeningScript::OnReleaseOutside() { ShowValue(); }

void LevelOpeningScript::OnRelease() {
  if (PlayrePrefValue < 0) {
    SetPicture(lock_levelTexture_Normal);
    return;
  }
  // level_to_open is the game's level number and Level the number within the area: 8 and 2 for
  // button 2 with an offset of 6.
  level_to_open = LevelValue + setvalue;
  Level = LevelValue;
  ShowValue();
  PlayClick();
  if (legacy::StartLevel(world(), level_to_open)) StartCoroutine(ShowForTwoSeconds(LoadingTexture));
}
KV_REGISTER_COMPONENT(LevelOpeningScript)

// ---------------------------------------------------------------- scene buttons

void To_Load_Scene::Reflect(kv::Fields<To_Load_Scene>& f) {
  f.Add("GlowTexture", &To_Load_Scene::GlowTexture)
      .Add("levelname", &To_Load_Scene::levelname)
      .Add("LoadingGuiTexture", &To_Load_Scene::LoadingGuiTexture);
}

void To_Load_Scene::Awake() {
  // NormalTexture is not a scene field; it is taken from the picture before any press can change
  // it.
  if (auto* p = picture()) NormalTexture = p->texture;
}

void To_Load_Scene::OnPress() {
  SetPicture(GlowTexture);
  // The click comes from one source or the other, so a press sounds once. It plays on the press,
  // while the other scene buttons here play it on release.
  if (AudioControllingScript::audioControlling)
    AudioControllingScript::audioControlling->ControllingAudio(AudioControllingScript::CLICKBUTTON);
  else
    PlayClick();
}

void To_Load_Scene::OnRelease() {
  SetPicture(NormalTexture);
  if (LoadScene(world(), levelname)) StartCoroutine(ShowForTwoSeconds(LoadingGuiTexture));
}

void To_Load_Scene::OnReleaseOutside() { SetPicture(NormalTexture); }
KV_REGISTER_COMPONENT(To_Load_Scene)

void GlowButton::Start() {
  // A normal texture set in the scene wins; the shown picture is only the fallback.
  if (textureNormal.empty())
    if (auto* p = picture()) textureNormal = p->texture;
}
void GlowButton::OnPress() { SetPicture(textureGlow); }
void GlowButton::OnRelease() { SetPicture(textureNormal); }
void GlowButton::OnReleaseOutside() { SetPicture(textureNormal); }

void HelpBack::Reflect(kv::Fields<HelpBack>& f) {
  f.Add("textureNormal", &HelpBack::textureNormal).Add("textureGlow", &HelpBack::textureGlow);
}
void HelpBack::OnRelease() {
  GlowButton::OnRelease();
  PlayClick();
  LoadScene(world(), legacy::kFirstScreen);
}
KV_REGISTER_COMPONENT(HelpBack)

void Button_Home::Reflect(kv::Fields<Button_Home>& f) {
  f.Add("textureNormal", &Button_Home::textureNormal).Add("textureGlow", &Button_Home::textureGlow);
}
void Button_Home::OnRelease() {
  GlowButton::OnRelease();
  PlayClick();
  // The clock returns to normal speed only if the load was accepted; otherwise the current scene
  // keeps its pace.
  if (LoadScene(world(), legacy::kFirstScreen)) world().time().timeScale = 1;
}
KV_REGISTER_COMPONENT(Button_Home)

void PlayButton::Reflect(kv::Fields<PlayButton>& f) {
  f.Add("textureNormal", &PlayButton::textureNormal).Add("textureGlow", &PlayButton::textureGlow);
}
KV_REGISTER_COMPONENT(PlayButton)

void Button_Retry::Reflect(kv::Fields<Button_Retry>& f) {
  f.Add("textureNormal", &Button_Retry::textureNormal)
      .Add("textureGlow", &Button_Retry::textureGlow)
      .Add("LoadingScreen", &Button_Retry::LoadingScreen)
      .Add("LoadingGUIText", &Button_Retry::LoadingGUIText);
}
void Button_Retry::OnRelease() {
  GlowButton::OnRelease();
  Show(LoadingScreen, true);
  Show(LoadingGUIText, true);
  // Reloads the running scene under its own name, which starts the level afresh.
  world().scenes().Load(world().scenes().active().name);
  world().time().timeScale = 1;
}
KV_REGISTER_COMPONENT(Button_Retry)

// ---------------------------------------------------------------- help overlay

void HelpScreen::Reflect(kv::Fields<HelpScreen>& f) {
  f.Add("helpFlagLevelWise", &HelpScreen::helpFlagLevelWise)
      .Add("oncePerRun", &HelpScreen::oncePerRun)
      .Add("Tap_To_Continue", &HelpScreen::Tap_To_Continue)
      .Add("hideWhileShown", &HelpScreen::hideWhileShown);
}

void HelpScreen::Start() {
  // With oncePerRun set, a second opening gives true && !(true && true), so the overlay stays
  // down. Without it shownThisRun has no effect on this overlay.
  const bool show = helpFlagLevelWise && !(oncePerRun && shownThisRun);
  if (show) {
    shownThisRun = true;
    Show(hideWhileShown, false);
    // Nearly still rather than 0, because the waits in Blink need the clock to keep moving.
    world().time().timeScale = 0.001;
    Show(Tap_To_Continue, true);
    StartCoroutine(Blink());
  } else {
    // Resets a slowed clock that an earlier scene may have left, then hides the overlay so that it
    // no longer blocks the other buttons.
    world().time().timeScale = 1;
    Show(Tap_To_Continue, false);
    gameObject().SetActive(false);
  }
}

// Acts on the press, not the release, and LegacyButtonFocus calls it directly for keys. Hiding the
// object at the end is what lets the other buttons react again.
void HelpScreen::OnPress() {
  blinkFlag = false;
  world().time().timeScale = 1;
  Show(Tap_To_Continue, false);
  Show(hideWhileShown, true);
  gameObject().SetActive(false);
}

kv::Routine HelpScreen::Blink() {
  while (blinkFlag) {
    Show(Tap_To_Continue, true);
    // Measured on the slowed clock: 0.0004 s at a time scale of 0.001 is about 0.4 s of real time.
    co_await kv::WaitForSeconds(0.0004);
    Show(Tap_To_Continue, false);
    co_await kv::WaitForSeconds(0.0004);
  }
  Show(Tap_To_Continue, false);
}
KV_REGISTER_COMPONENT(HelpScreen)

void HelpControlsButtonScript::Reflect(kv::Fields<HelpControlsButtonScript>& f) {
  f.Add("accleraterGuiText", &HelpControlsButtonScript::accleraterGuiText)
      .Add("BrakeGuiText", &HelpControlsButtonScript::BrakeGuiText)
      .Add("HelpTitle_GUIText", &HelpControlsButtonScript::HelpTitle_GUIText)
      .Add("Help4_GUIText", &HelpControlsButtonScript::Help4_GUIText);
}

void HelpControlsButtonScript::Start() {
  const legacy::Texts& t = legacy::Current();
  if (accleraterGuiText) accleraterGuiText->text = t.HelpText_1;
  if (BrakeGuiText) BrakeGuiText->text = t.HelpText_2;
  if (HelpTitle_GUIText) HelpTitle_GUIText->text = t.HelpText_5;
  if (Help4_GUIText) Help4_GUIText->text = t.HelpText_6;
}
KV_REGISTER_COMPONENT(HelpControlsButtonScript)

void ChangeScene::Reflect(kv::Fields<ChangeScene>& f) { f.Add("sceneNamesArray", &ChangeScene::sceneNamesArray); }
void ChangeScene::nextScene() {
  world().scenes().Load(0);
  ++sceneNumber;
}
KV_REGISTER_COMPONENT(ChangeScene)

// ---------------------------------------------------------------- picker defaults

void SetDefaultValues::Reflect(kv::Fields<SetDefaultValues>& f) { f.Add("levelsPerArea", &SetDefaultValues::levelsPerArea); }

void SetDefaultValues::Awake() {
  if (auto* g = world().service<kv::Graphics>()) RegisterLegacyArt(*g);  // the picker's pictures
  kv::Store& store = world().store();
  // Reads -1 until the first run is recorded. Opens area 1 and its first level, then stores 0 so
  // that this block does not run again.
  if (store.GetInt(keys::kIsFirstTimePicker, keys::kIsFirstTimePickerDefault) == -1) {
    store.SetInt(keys::Area(1), 0);
    store.SetInt(keys::AreaLevel(1, 1), 0);
    store.SetInt(keys::kIsFirstTimePicker, 0);
  }
  // Catch up with the level list: a level it opened is open here, with its
  // stars; an area opens with its first level. Values are only ever raised.
  const int per = std::max(1, levelsPerArea);
  const int count = legacy::LevelCount(world());
  for (int n = 1; n <= count; ++n) {
    // Each level has its own progress key, so a closed level does not end the search.
    if (!legacy::LevelOpen(world(), n)) continue;
    // With 6 levels per area, level 8 gives area 7 / 6 + 1 = 2 and level 7 % 6 + 1 = 2. The
    // minimum of 1 for per prevents a division by zero.
    const int a = (n - 1) / per + 1, l = (n - 1) % per + 1;
    const int stars = std::clamp(store.GetInt(keys::Stars(n), 0), 0, 3);
    const int now = store.GetInt(keys::AreaLevel(a, l), -1);
    // An open level without stars lifts -1 to 0, while a stored 2 stays when the level list has
    // only 1.
    if (std::max(stars, 0) > now) store.SetInt(keys::AreaLevel(a, l), std::max(stars, 0));
    if (store.GetInt(keys::Area(a), keys::kAreaDefault) != 0) store.SetInt(keys::Area(a), 0);
  }
}
KV_REGISTER_COMPONENT(SetDefaultValues)

// ---------------------------------------------------------------- keys and pads

void LegacyButtonFocus::Reflect(kv::Fields<LegacyButtonFocus>& f) {
  f.Add("marker", &LegacyButtonFocus::marker).Add("cancelScene", &LegacyButtonFocus::cancelScene);
}

// Rebuilds the list of usable buttons every frame, because screens hide and show them at will.
// Then it handles the overlay, movement, Submit, Cancel and the marker in that order.
void LegacyButtonFocus::Update() {
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  const kv::Vec2 screen = kv::ScreenSize(world());
  std::vector<LegacyButton*> buttons;
  for (LegacyButton* b : world().FindObjectsOfType<LegacyButton>())
    if (b->isActiveAndEnabled() && b->picture() && !dynamic_cast<HelpScreen*>(b)) buttons.push_back(b);
  // While the help overlay is up, any key goes to it.
  for (HelpScreen* h : world().FindObjectsOfType<HelpScreen>())
    if (h->isActiveAndEnabled() && (in->GetButtonDown("Submit") || in->GetButtonDown("Cancel"))) {
      h->OnPress();
      // Stops here so that the key that closes the overlay does not also press a button or leave
      // the screen.
      return;
    }
  // The button marked last frame may be gone, so its pointer is only compared with the list and
  // not followed until it is found there.
  if (std::find(buttons.begin(), buttons.end(), focused_) == buttons.end()) focused_ = nullptr;
  auto centre = [&](LegacyButton* b) {
    const kv::render::Rect r = b->picture()->ScreenRect(screen);
    return kv::Vec2(r.x + r.w / 2, r.y + r.h / 2);
  };
  focused_ = StepFocus(focused_, buttons, steps_.Step(in->GetAxisRaw("Horizontal"), in->GetAxisRaw("Vertical")), centre);
  if (focused_ && in->GetButtonDown("Submit")) {
    LegacyButton* b = focused_;
    b->Click();
    // The click may have hidden the button or started a scene load, so the marker is left until
    // the next frame.
    return;
  }
  // An empty cancelScene switches the way back off.
  if (in->GetButtonDown("Cancel") && !cancelScene.empty()) {
    LoadScene(world(), cancelScene);
    return;
  }
  kv::GuiTexture* m = marker ? marker->GetComponent<kv::GuiTexture>() : nullptr;
  if (!m) return;
  Show(marker, focused_ != nullptr);
  if (focused_) {
    const kv::render::Rect r = focused_->picture()->ScreenRect(screen);
    marker->transform().SetPosition(kv::Vec3(0, 0, 0));
    // With the marker's position at zero, the inset alone places it in screen pixels, 6 beyond
    // each edge. A button at x 100 and 80 wide gets a marker at 94 that is 92 wide.
    m->pixelInset = kv::Vec4(r.x - 6, r.y - 6, r.w + 12, r.h + 12);
  }
}
KV_REGISTER_COMPONENT(LegacyButtonFocus)

// ---------------------------------------------------------------- captions

void LegacyCaption::Reflect(kv::Fields<LegacyCaption>& f) { f.Add("entry", &LegacyCaption::entry); }

// Logs a wrong entry name once; Update just leaves the text as it is.
void LegacyCaption::Start() {
  if (!legacy::Find(legacy::Current(), entry)) kv::Log("LegacyCaption: no text entry " + entry);
}

void LegacyCaption::Update() {
  if (shownVersion_ == legacy::Version()) return;
  // Stored before the lookup, so a missing entry is not searched for again every frame.
  shownVersion_ = legacy::Version();
  if (auto* t = GetComponent<kv::GuiText>())
    if (const std::string* s = legacy::Find(legacy::Current(), entry)) t->text = *s;
}
KV_REGISTER_COMPONENT(LegacyCaption)

}  // namespace kelvane
