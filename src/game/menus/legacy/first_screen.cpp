/*
 * Runs the classic menu: it shows one screen at a time, from splash through main menu, track,
 * bike, language, help and more-apps screens to loading. Awake looks up the scene objects by name
 * and reads the stored settings; after that, screens change by switching named groups on and off.
 * A pointer press goes to HandleTouch, and Keys turns a key or pad press into a touch at a
 * button's centre, so both inputs run the same branches. Laps, language, sound and bike colours
 * live in the shared Constant_Init, while the track number is kept here until loadlevel starts the
 * race. Labels outside the groups follow their screen in Update.
 */
#include "game/menus/legacy/first_screen.h"

#include <algorithm>
#include <cmath>

#include "game/art/legacy_art.h"
#include "game/audio/music_player.h"
#include "game/localization/language.h"
#include "game/menus/legacy/legacy_buttons.h"
#include "game/menus/legacy/legacy_common.h"
#include "game/menus/legacy/legacy_texts.h"
#include "game/menus/legacy/pad_focus.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/state/monitor_state.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/runtime/open_url.h"
#include "platform/tween/tweens.h"
#include "platform/ui/gestures.h"
#include "platform/ui/legacy_gui.h"

namespace kelvane {

// ---------------------------------------------------------------- colours

const std::vector<std::string>& BikePaints() {
  // The position in this list is the paint number that Constant_Init::selectedColor holds, so
  // reordering the names changes what a given number looks like. DressBike also counts on eight
  // entries.
  static const std::vector<std::string> k{"bike_red", "bike_blue", "bike_lime", "bike_orange",
                                          "bike_yellow", "bike_teal", "bike_purple", "bike_pink"};
  return k;
}

const std::vector<std::string>& RiderSuits() {
  // Indexed by Constant_Init::selectedCharacter. Several names also occur in BikePaints(), so a
  // material name alone does not tell whether a part is bike or rider.
  static const std::vector<std::string> k{"bike_blue", "bike_red", "bike_charcoal", "bike_teal", "bike_purple",
                                          "bike_white"};
  return k;
}

namespace {

// Visits the object's own renderers first, then goes down through the children, so a model of any
// depth is covered from its root.
void Walk(kv::Transform& t, const std::function<void(kv::MeshRenderer&)>& fn) {
  for (kv::MeshRenderer* m : t.gameObject().GetComponents<kv::MeshRenderer>()) fn(*m);
  for (kv::Transform* c : t.children()) Walk(*c, fn);
}

// Kept on each dressed part: the material it was made with, so a model can
// be dressed again and again from its own colours.
class BikeDressMark : public kv::Component {
  KV_COMPONENT(BikeDressMark)
 public:
  std::string original;
};

}  // namespace

// Gives each paint part the chosen paint and each suit part the chosen suit. A part is recognised
// by its first material on the first dressing and by its mark from then on, so the function can be
// called repeatedly with different numbers. Renderers with neither source material are left alone.
void DressBike(kv::GameObject& model, int paint, int suit, const std::string& paintFrom, const std::string& suitFrom) {
  const auto& paints = BikePaints();
  const auto& suits = RiderSuits();
  // The double remainder brings negative numbers into range: -1 gives (-1 + 8) % 8 = 7, which is
  // bike_pink. The last remainder keeps the index valid if the list gets shorter; if it grows past
  // eight, the 8 here must grow too or the new paints can't be reached.
  const std::string& p = paints[static_cast<size_t>(((paint % 8) + 8) % 8) % paints.size()];
  const std::string& s = suits[static_cast<size_t>(((suit % 6) + 6) % 6) % suits.size()];
  Walk(model.transform(), [&](kv::MeshRenderer& m) {
    auto names = m.materialNames();
    if (names.empty()) return;
    auto* mark = m.gameObject().GetComponent<BikeDressMark>();
    // The original name is saved before the first SetMaterial overwrites it. Without the mark, a
    // second call would compare the source names with a paint already applied and could skip the
    // part or take a suit for paint.
    if (!mark) {
      if (names[0] != paintFrom && names[0] != suitFrom) return;
      mark = m.gameObject().AddComponent<BikeDressMark>();
      mark->original = names[0];
    }
    // Only slot 0 is replaced; further materials on the renderer stay. If both source names were
    // equal, the part would count as paint.
    m.SetMaterial(0, mark->original == paintFrom ? p : s);
  });
}

// ---------------------------------------------------------------- the menu

namespace {

// The pictures and texts of each screen group.
const std::map<std::string, std::vector<std::string>>& Groups() {
  // Awake searches the scene for these names and ShowGroup switches them, so a picture missing
  // here is neither found nor hidden with its screen. The keys are also what shownScreen() returns
  // and what Keys() compares with.
  static const std::map<std::string, std::vector<std::string>> g{
      {"splash", {"FirstScreen"}},
      {"main",
       {"StartButton", "SoundButton", "LanguageButton", "HelpButton", "MoreAppButton", "START_TEXT", "OPTIONS_TEXT",
        "LANGUAGE_TEXT", "HELP_TEXT", "MOREAPPS_TEXT", "tbackground", "HomeButton"}},
      {"level",
       {"TRACK1_TEXT", "LevelLeftButton", "LevelRightButton", "LapCountMinus", "LapCountPlus", "NextButton",
        "LevelBackground", "level1", "LAPCOUNT", "LAPCOUNT_TEXT", "NEXT_TEXT", "levelbacktomainmenu",
        "SELECTTRACK_TEXT", "AreasButton", "CoversButton"}},
      {"bike",
       {"CarRightButton", "CharacterRightButton", "BackButton_CarDisplay", "PlayButton", "SELECT_CAR_TEXT",
        "PLAY_TEXT", "BikeDisplay"}},
      {"language",
       {"BackButton", "LanguageBackground", "english", "frence", "germany", "dansk", "netherlands", "italy", "spain",
        "portuguese", "ENGLISH_TEXT", "FRENCE_TEXT", "GERMANY_TEXT", "DANSK_TEXT", "NETHERLANDS_TEXT", "ITALY_TEXT",
        "SPAIN_TEXT", "PORTUGUESE_TEXT", "SELECTLANG_TEXT", "selectedLang"}},
      {"help", {"HelpScreen", "HELP1_TEXT", "HELP2_TEXT", "HELP3_TEXT"}},
      {"moreapps", {"AppStoreButton", "MoreAppBackButton", "MoreAppLeftButton", "MoreAppRightButton", "MoreAppScreen"}},
      {"loading", {"LoadingScreen", "LOADING_TEXT"}},
  };
  return g;
}

// The index is the language number used by setSelectedLang, legacy::Choose and LanguageName. This
// array, kFlagTextures and kNames in setLabelText must keep the same order, for example 2 for
// germany, flag_de and GERMANY_TEXT.
const char* const kFlags[8] = {"english", "frence", "germany", "dansk", "netherlands", "italy", "spain", "portuguese"};
const char* const kFlagTextures[8] = {"flag_en", "flag_fr", "flag_de", "flag_da",
                                      "flag_nl", "flag_it", "flag_es", "flag_pt"};

// The pictures a touch is tried on, in order (the first hit acts), and the
// screens' buttons that keys and pads can mark.
const std::vector<std::string>& TouchOrder() {
  // Keys() builds its list of buttons from this order, and the first shown entry is what Submit
  // presses when nothing is focused. Pointer touches follow the order of the branches in
  // HandleTouch instead, so a new button needs an entry here and a branch there. Each name must
  // belong to an object with a GuiTexture, since Keys() reads its rectangle unchecked.
  static const std::vector<std::string> k{
      "FirstScreen",       "StartButton",       "levelbacktomainmenu", "SoundButton",        "LanguageButton",
      "HelpButton",        "MoreAppButton",     "BackButton_CarDisplay", "CarRightButton",   "CharacterRightButton",
      "MoreAppBackButton", "MoreAppRightButton", "MoreAppLeftButton",  "HelpScreen",         "BackButton",
      "AppStoreButton",    "LevelLeftButton",   "LevelRightButton",    "LapCountMinus",      "LapCountPlus",
      "NextButton",        "PlayButton",        "english",             "frence",             "germany",
      "dansk",             "netherlands",       "italy",               "spain",              "portuguese",
      "AreasButton",       "CoversButton",      "HomeButton"};
  return k;
}

}  // namespace

// The strings are the keys under which the values are bound, so renaming one breaks the link to
// data saved under it. The key moreAppURL fills moreAppURLField, which Awake copies over
// moreAppURL only when it is not empty.
void firstscreenbuttonlistner::Reflect(kv::Fields<firstscreenbuttonlistner>& f) {
  f.Add("levelbuttonimage", &firstscreenbuttonlistner::levelbuttonimage)
      .Add("startButtonTexure", &firstscreenbuttonlistner::startButtonTexure)
      .Add("AppStoreButtonTexure", &firstscreenbuttonlistner::AppStoreButtonTexure)
      .Add("moreAppTexture", &firstscreenbuttonlistner::moreAppTexture)
      .Add("moreAppTitle", &firstscreenbuttonlistner::moreAppTitle)
      .Add("PlayerCarColor_L", &firstscreenbuttonlistner::PlayerCarColor_L)
      .Add("CharacterColor", &firstscreenbuttonlistner::CharacterColor)
      .Add("LeftArrowEnableTexture", &firstscreenbuttonlistner::LeftArrowEnableTexture)
      .Add("LeftArrowDisableTexture", &firstscreenbuttonlistner::LeftArrowDisableTexture)
      .Add("RightArrowEnableTexture", &firstscreenbuttonlistner::RightArrowEnableTexture)
      .Add("RightArrowDisableTexture", &firstscreenbuttonlistner::RightArrowDisableTexture)
      .Add("PlusButtonEnableTexture", &firstscreenbuttonlistner::PlusButtonEnableTexture)
      .Add("PlusButtonDisableTexture", &firstscreenbuttonlistner::PlusButtonDisableTexture)
      .Add("MinusButtonEnableTexture", &firstscreenbuttonlistner::MinusButtonEnableTexture)
      .Add("MinusButtonDisableTexture", &firstscreenbuttonlistner::MinusButtonDisableTexture)
      .Add("SoundButtonEnableTexture", &firstscreenbuttonlistner::SoundButtonEnableTexture)
      .Add("SoundButtonDisableTexture", &firstscreenbuttonlistner::SoundButtonDisableTexture)
      .Add("HelpBackground_Touch", &firstscreenbuttonlistner::HelpBackground_Touch)
      .Add("HelpBackground_Tilt", &firstscreenbuttonlistner::HelpBackground_Tilt)
      .Add("button_font", &firstscreenbuttonlistner::button_font)
      .Add("title_font", &firstscreenbuttonlistner::title_font)
      .Add("button_font_ipad", &firstscreenbuttonlistner::button_font_ipad)
      .Add("title_font_ipad", &firstscreenbuttonlistner::title_font_ipad)
      .Add("carModel", &firstscreenbuttonlistner::carModel)
      .Add("characterModel", &firstscreenbuttonlistner::characterModel)
      .Add("moreAppURL", &firstscreenbuttonlistner::moreAppURLField)
      .Add("backScene", &firstscreenbuttonlistner::backScene);
}

// Answers from the map filled in Awake and does not search the scene again. A name not found then
// gives null from here on, which is why callers test the result.
kv::GameObject* firstscreenbuttonlistner::O(const std::string& name) const {
  auto it = objects_.find(name);
  return it == objects_.end() ? nullptr : it->second;
}
kv::GuiTexture* firstscreenbuttonlistner::P(const std::string& name) const {
  kv::GameObject* o = O(name);
  return o ? o->GetComponent<kv::GuiTexture>() : nullptr;
}
kv::GuiText* firstscreenbuttonlistner::T(const std::string& name) const {
  kv::GameObject* o = O(name);
  return o ? o->GetComponent<kv::GuiText>() : nullptr;
}
// Asks for the state in the hierarchy, so an object under a hidden parent counts as not shown even
// if it is switched on itself.
bool firstscreenbuttonlistner::Shown(const std::string& name) const {
  kv::GameObject* o = O(name);
  return o && o->activeInHierarchy();
}
// The group name must be a key of Groups(), because at() throws on an unknown one. Objects the
// scene lacks are skipped.
void firstscreenbuttonlistner::ShowGroup(const std::string& group, bool on) {
  for (const std::string& n : Groups().at(group))
    if (kv::GameObject* o = O(n)) o->SetActive(on);
  // The level picture depends on the current track number and on whether that track is open, so it
  // is refreshed whenever its group is switched.
  if (group == "level") ShowLevelPicture();
}
// A hidden picture can't be hit. That lets HandleTouch test the buttons of all screens in one
// chain without knowing which screen is up.
bool firstscreenbuttonlistner::Hit(const std::string& name, const kv::Vec2& at) const {
  kv::GuiTexture* p = P(name);
  return p && Shown(name) && p->HitTest(at, kv::ScreenSize(world()));
}

// Derives the current screen from one telling picture per group instead of storing a state that
// could drift from what is visible. The first shown probe wins. While only tbackground is up, in
// the short wait before the main menu, the result is empty and Keys() does nothing.
std::string firstscreenbuttonlistner::shownScreen() const {
  static const std::pair<const char*, const char*> kProbe[] = {
      {"splash", "FirstScreen"}, {"loading", "LoadingScreen"},   {"help", "HelpScreen"},
      {"language", "LanguageBackground"}, {"moreapps", "MoreAppScreen"}, {"bike", "PlayButton"},
      {"level", "LevelBackground"}, {"main", "StartButton"}};
  for (const auto& [group, probe] : kProbe)
    if (Shown(probe)) return group;
  return {};
}

// The order matters: objects are cached before groups are hidden, the level count and picture list
// come before the code that reads them, and layout scaling comes before the labels and the
// language marker that depend on it.
void firstscreenbuttonlistner::Awake() {
  instance = this;
  if (!moreAppURLField.empty()) moreAppURL = moreAppURLField;
  // Every picture and text of the screens, by name, while all are still shown.
  for (const auto& [group, names] : Groups())
    for (const std::string& n : names)
      if (kv::GameObject* o = world().Find(n)) objects_[n] = o;
  for (const char* n : {"FocusMarker", "CarColorLabel", "CharacterColorLabel", "MoreAppTitle", "AppStoreLabel",
                        "AreasLabel", "CoversLabel", "SplashTitle", "MenuTitle", "Main_Camera"})
    if (kv::GameObject* o = world().Find(n)) objects_[n] = o;
  marker_ = O("FocusMarker");
  if (marker_) marker_->SetActive(false);
  // At least 1, because the count is the upper bound of the clamp on the stored track below, and
  // std::clamp needs its upper bound not to be under its lower one.
  levelCount_ = std::max(1, legacy::LevelCount(world()));
  Constant_Init::noOfLevels = levelCount_;
  if (auto* g = world().service<kv::Graphics>()) {
    RegisterLegacyArt(*g);
    RegisterLevelCovers(*g, levelCount_);
  }
  // Without pictures from the scene, one generated cover name per level is used, with level 1 at
  // index 0 as ShowLevelPicture expects.
  if (levelbuttonimage.empty())
    for (int n = 1; n <= levelCount_; ++n) levelbuttonimage.push_back(CoverName(n));
  // These two lists must not be empty: HandleTouch takes a remainder by their size when stepping
  // through the colours. The fallbacks have the same lengths DressBike counts with.
  if (PlayerCarColor_L.empty()) PlayerCarColor_L = BikePaints();
  if (CharacterColor.empty()) CharacterColor = RiderSuits();
  if (kv::GameObject* splash = O("FirstScreen")) launchMusic = splash->GetComponent<kv::AudioSource>();
  if (kv::GameObject* bg = O("tbackground")) backgroundMusic = bg->GetComponent<kv::AudioSource>();
  click_ = GetComponent<kv::AudioSource>();

  // Language: the stored choice, else the device's.
  Constant_Init::selectedLang = legacy::StartUpLanguage(world());
  Constant_Init::gameState = GameState::kNotStarted;
  kv::Store& store = world().store();
  Constant_Init::SoundOffOn = store.GetInt(keys::kSoundOffOn, keys::kSoundOffOnDefault);
  // The shared menu music gives way to the classic menu's own.
  MusicPlayingScript::targetMusicFlag = "game";
  // The lap setting is the game's: the same one the settings screen changes.
  Constant_Init::noOfLaps = std::clamp(store.GetInt(keys::kLapCount, keys::kLapCountDefault), 1,
                                       Constant_Init::maxNoOfLapCount);
  // A stored track beyond the present list is pulled back, for example 9 becomes 6 when there are
  // six levels.
  Level_Number_LevelScreen = std::clamp(store.GetInt(keys::kSelectedLevel, 1), 1, levelCount_);
  updateSoundButtonTexture();
  updateLevelRightLeftButtonTexture();
  updateLapPlusMinusButtonTexture();
  // Hiding the level group also draws its picture, so the track number and the picture list have
  // to be set by this point.
  for (const auto& [group, names] : Groups())
    if (group != "splash" && group != "main") ShowGroup(group, false);
  if (isFirstTime) {
    ShowGroup("splash", true);
    ShowGroup("main", false);
    if (Constant_Init::SoundOffOn == 1 && launchMusic) launchMusic->Play();
    StartCoroutine(firstScreenWaitandStart());
  } else {
    ShowGroup("splash", false);
    ShowMainMenu();
  }
  // First-run legacy marks.
  if (store.GetInt(keys::kIsFirstTimeLegacyMenu, keys::kIsFirstTimeLegacyMenuDefault) == 1) {
    store.SetInt(keys::LegacyLevel(1), 1);
    for (int i = 2; i <= 8; ++i) store.SetInt(keys::LegacyLevel(i), 0);
    store.SetInt(keys::kIsFirstTimeLegacyMenu, 0);
  }
  for (int i = 0; i < 8; ++i) levelallowed[i] = store.GetInt(keys::LegacyLevel(i + 1), 0) == 1;
  // Has to come before setLabelText, which picks fonts by isipadMode, and before setSelectedLang,
  // which copies the flag's scaled rectangle.
  setButtonPositionsForiPhone();
  setLabelText();
  setSelectedLang(Constant_Init::selectedLang);
  setSelectedColor();
  setSelectedCharacter();
}

void firstscreenbuttonlistner::OnDestroy() {
  // Cleared only if it still points here, so that a newer menu which has already set itself as the
  // instance is not lost.
  if (instance == this) instance = nullptr;
}

// ---- splash and main menu

kv::Routine firstscreenbuttonlistner::firstScreenWaitandStart() {
  // A touch or key may end the splash during this wait; the flag is then already down and the
  // timer does nothing.
  co_await kv::WaitForSeconds(2.5);
  if (isFirstTime) EndSplash(false);
}

// Reached from the timer, a touch or a key. Lowering isFirstTime at once makes whichever comes
// second return without effect, so the main menu is opened once. Only a user's action makes the
// click sound.
void firstscreenbuttonlistner::EndSplash(bool touched) {
  if (!isFirstTime) return;
  isFirstTime = false;
  ShowGroup("splash", false);
  touchtostartenabled = false;
  if (launchMusic) launchMusic->Stop();
  if (touched) PlayButtonSound();
  ShowMainMenu();
}

// Shows the background at once and the buttons a moment later through showMenuAfter. Music already
// playing is left running, so it does not start over on the way back from another screen.
void firstscreenbuttonlistner::ShowMainMenu() {
  if (kv::GameObject* bg = O("tbackground")) bg->SetActive(true);
  if (Constant_Init::SoundOffOn == 1 && backgroundMusic && !backgroundMusic->isPlaying()) backgroundMusic->Play();
  StartCoroutine(showMenuAfter());
}

kv::Routine firstscreenbuttonlistner::showMenuAfter() {
  co_await kv::WaitForSeconds(0.1);
  // Another screen may have opened in the meantime.
  if (!Shown("tbackground")) co_return;
  ShowGroup("main", true);
  StartCoroutine(animateStartButton());
}

// The main group includes tbackground, which showMenuAfter checks after its wait. Hiding the group
// therefore also keeps a pending call from bringing the buttons back over another screen.
void firstscreenbuttonlistner::HideMainMenu() { ShowGroup("main", false); }

// Changes the picture every 0.2 seconds and ends by itself once the button is hidden, so
// showMenuAfter starts it anew each time. With three textures the indexes run 0, 1, 2, 0. An empty
// list ends it at once and avoids a remainder by zero.
kv::Routine firstscreenbuttonlistner::animateStartButton() {
  int frame = 0;
  while (Shown("StartButton") && !startButtonTexure.empty()) {
    if (kv::GuiTexture* p = P("StartButton")) p->texture = startButtonTexure[frame % startButtonTexure.size()];
    ++frame;
    co_await kv::WaitForSeconds(0.2);
  }
}

kv::Routine firstscreenbuttonlistner::animateAppStoreButton() {
  // Tells HandleTouch that a loop is alive. If the screen is closed and reopened within one 0.2
  // second wait, the old loop simply carries on and a second one is not started beside it.
  storeAnimating_ = true;
  int frame = 0;
  while (Shown("AppStoreButton") && !AppStoreButtonTexure.empty()) {
    if (kv::GuiTexture* p = P("AppStoreButton")) p->texture = AppStoreButtonTexure[frame % AppStoreButtonTexure.size()];
    ++frame;
    co_await kv::WaitForSeconds(0.2);
  }
  storeAnimating_ = false;
}

void firstscreenbuttonlistner::EnableMenuScreenButtons() { ShowGroup("main", true); }
void firstscreenbuttonlistner::DisableMenuScreenButtons() { ShowGroup("main", false); }

// ---- textures and texts

void firstscreenbuttonlistner::updateLevelRightLeftButtonTexture() {
  if (auto* r = P("LevelRightButton"))
    r->texture = Level_Number_LevelScreen < levelCount_ ? RightArrowEnableTexture : RightArrowDisableTexture;
  if (auto* l = P("LevelLeftButton"))
    l->texture = Level_Number_LevelScreen < 2 ? LeftArrowDisableTexture : LeftArrowEnableTexture;
  // A disabled arrow also fades, so the end of the list shows.
  if (auto* r = P("LevelRightButton")) r->color.a = Level_Number_LevelScreen < levelCount_ ? 1.0f : 0.35f;
  if (auto* l = P("LevelLeftButton")) l->color.a = Level_Number_LevelScreen < 2 ? 0.35f : 1.0f;
}

// Plus is enabled below the maximum and minus from 2 laps up, the same limits HandleTouch applies
// when it changes the count.
void firstscreenbuttonlistner::updateLapPlusMinusButtonTexture() {
  const int laps = Constant_Init::noOfLaps, max = Constant_Init::maxNoOfLapCount;
  if (auto* p = P("LapCountPlus")) {
    p->texture = laps < max ? PlusButtonEnableTexture : PlusButtonDisableTexture;
    p->color.a = laps < max ? 1.0f : 0.35f;
  }
  if (auto* m = P("LapCountMinus")) {
    m->texture = laps < 2 ? MinusButtonDisableTexture : MinusButtonEnableTexture;
    m->color.a = laps < 2 ? 0.35f : 1.0f;
  }
}

void firstscreenbuttonlistner::updateSoundButtonTexture() {
  if (auto* s = P("SoundButton"))
    s->texture = Constant_Init::SoundOffOn == 1 ? SoundButtonEnableTexture : SoundButtonDisableTexture;
}

void firstscreenbuttonlistner::ShowLevelPicture() {
  const int level = Level_Number_LevelScreen;
  // Levels count from 1 and the list from 0, so level 3 shows entry 2. A level past the end of the
  // list keeps the previous picture.
  if (auto* pic = P("level1"); pic && level >= 1 && level <= static_cast<int>(levelbuttonimage.size()))
    pic->texture = levelbuttonimage[static_cast<size_t>(level - 1)];
  // A level the level list has not opened yet shows faded.
  if (auto* pic = P("level1")) pic->color = legacy::LevelOpen(world(), level) ? kv::Color(1, 1, 1, 1) : kv::Color(0.55f, 0.55f, 0.6f, 1);
}

// Rewrites every text from the current language, along with the track and lap numbers shown in
// them. It has to run again after a change of language; the help texts also depend on
// IsTouchControls, so opening the help screen calls it too. Texts the scene lacks are skipped.
void firstscreenbuttonlistner::setLabelText() {
  const legacy::Texts& t = legacy::Current();
  auto set = [&](const char* name, const std::string& s) {
    if (auto* x = T(name)) x->text = s;
  };
  set("HELP1_TEXT", Constant_Init::IsTouchControls ? t.HELP1_TEXT : t.HELP1_TILT_TEXT);
  set("HELP2_TEXT", Constant_Init::IsTouchControls ? t.HELP2_TEXT : t.HELP2_TILT_TEXT);
  set("HELP3_TEXT", t.HELP3_TEXT);
  set("START_TEXT", t.START_TEXT);
  set("PLAY_TEXT", t.START_TEXT);
  set("OPTIONS_TEXT", t.SOUND_ON_OFF);
  set("LANGUAGE_TEXT", t.LANGUAGE_TEXT);
  set("HELP_TEXT", t.HELP_TEXT);
  set("MOREAPPS_TEXT", t.MOREAPPS_TEXT);
  set("SELECTLANG_TEXT", t.SELECTLANG_TEXT);
  set("SELECTTRACK_TEXT", t.SELECTTRACK_TEXT);
  set("NEXT_TEXT", t.NEXT_TEXT);
  set("LOADING_TEXT", t.LOADING_TEXT);
  set("SELECT_CAR_TEXT", t.SELECTCAR_TEXT);
  set("TRACK1_TEXT", t.TRACK1_TEXT + " " + std::to_string(Level_Number_LevelScreen));
  set("LAPCOUNT", std::to_string(Constant_Init::noOfLaps));
  set("LAPCOUNT_TEXT", t.LAP);
  set("CarColorLabel", t.BIKE_COLOUR);
  set("CharacterColorLabel", t.RIDER_COLOUR);
  set("AreasLabel", t.AREAS);
  set("CoversLabel", t.COVERS);
  set("AppStoreLabel", t.STORE);
  static const char* const kNames[8] = {"ENGLISH_TEXT", "FRENCE_TEXT", "GERMANY_TEXT", "DANSK_TEXT",
                                        "NETHERLANDS_TEXT", "ITALY_TEXT", "SPAIN_TEXT", "PORTUGUESE_TEXT"};
  for (int i = 0; i < 8; ++i) set(kNames[i], LanguageName(i));
  // Fonts: the larger ones on large screens.
  const std::string& buttonFont = isipadMode ? button_font_ipad : button_font;
  const std::string& titleFont = isipadMode ? title_font_ipad : title_font;
  for (const char* n : {"START_TEXT", "PLAY_TEXT", "OPTIONS_TEXT", "LANGUAGE_TEXT", "HELP_TEXT", "MOREAPPS_TEXT",
                        "NEXT_TEXT", "HELP1_TEXT", "HELP2_TEXT", "HELP3_TEXT"})
    if (auto* x = T(n)) x->font = buttonFont;
  for (const char* n : kNames)
    if (auto* x = T(n)) x->font = buttonFont;
  for (const char* n : {"SELECTLANG_TEXT", "SELECTTRACK_TEXT", "SELECT_CAR_TEXT", "TRACK1_TEXT", "LAPCOUNT",
                        "LOADING_TEXT"})
    if (auto* x = T(n)) x->font = titleFont;
  UpdateMoreApp();
}

// An index outside 0 to 7 leaves the marker and the button's flag as they are, but is still passed
// on to ApplyLanguage.
void firstscreenbuttonlistner::setSelectedLang(int index) {
  if (index >= 0 && index < 8) {
    kv::GuiTexture* marker = P("selectedLang");
    kv::GuiTexture* flag = P(kFlags[index]);
    if (marker && flag) {
      const kv::render::Rect r = flag->ScreenRect(kv::ScreenSize(world()));
      marker->transform().SetPosition(kv::Vec3(0, 0, 0));
      // Frames the flag with a margin of 8% of its width on each side and 10% of its height above
      // and below. A flag at (200, 100) sized 100 by 50 gives (192, 95) and 116 by 60.
      marker->pixelInset = kv::Vec4(r.x - r.w * 0.08f, r.y - r.h * 0.1f, r.w * 1.16f, r.h * 1.2f);
    }
    if (auto* lang = P("LanguageButton")) lang->texture = kFlagTextures[index];
  }
  // The language is applied first because setLabelText reads its strings from legacy::Current().
  legacy::ApplyLanguage(index);
  setLabelText();
}

void firstscreenbuttonlistner::setSelectedColor() {
  if (carModel) DressBike(*carModel, Constant_Init::selectedColor, Constant_Init::selectedCharacter);
}

void firstscreenbuttonlistner::setSelectedCharacter() {
  // Without a separate rider model the rider is taken to be part of the bike model. DressBike sets
  // paint and suit together, so both current choices are passed here as well.
  kv::GameObject* rider = characterModel ? characterModel : carModel;
  if (rider) DressBike(*rider, Constant_Init::selectedColor, Constant_Init::selectedCharacter);
}

// Fits a layout made for 480 by 320 to the real screen. The values are scaled in place, so a
// second call would scale them twice. On a 960 by 640 screen both factors are 2, and an inset of
// (10, 20, 100, 50) becomes (20, 40, 200, 100).
void firstscreenbuttonlistner::setButtonPositionsForiPhone() {
  const kv::Vec2 screen = kv::ScreenSize(world());
  const float wm = screen.x / 480.0f, hm = screen.y / 320.0f;
  isipadMode = wm >= 2;
  for (kv::GuiTexture* p : world().FindObjectsOfType<kv::GuiTexture>(true)) {
    // Left out because setSelectedLang writes this rectangle itself, in real screen pixels taken
    // from the scaled flag.
    if (p->gameObject().name() == "selectedLang") continue;
    p->pixelInset = kv::Vec4(p->pixelInset.x * wm, p->pixelInset.y * hm, p->pixelInset.z * wm, p->pixelInset.w * hm);
  }
  for (kv::GuiText* t : world().FindObjectsOfType<kv::GuiText>(true)) {
    t->pixelOffset = kv::Vec2(t->pixelOffset.x * wm, t->pixelOffset.y * hm);
    // The smaller factor is used so that text does not outgrow the tighter direction: 1024 by 768
    // gives about 2.13 and 2.4, and fonts grow by 2.13.
    t->fontSize *= std::min(wm, hm);
  }
}

void firstscreenbuttonlistner::PlayButtonSound() {
  if (Constant_Init::SoundOffOn == 1 && click_) click_->PlayOneShot("ui_click");
}

void firstscreenbuttonlistner::UpdateMoreApp() {
  if (moreAppTexture.empty()) return;
  const int n = static_cast<int>(moreAppTexture.size());
  // Lets the arrows step past either end: with five entries, -1 becomes 4 and 5 becomes 0. With no
  // textures the function has already returned and the index stays unwrapped, so the store button
  // checks the range itself.
  moreAppSelectedIndex = ((moreAppSelectedIndex % n) + n) % n;
  if (auto* p = P("MoreAppScreen")) p->texture = moreAppTexture[static_cast<size_t>(moreAppSelectedIndex)];
  if (auto* t = T("MoreAppTitle"))
    t->text = moreAppSelectedIndex < static_cast<int>(moreAppTitle.size()) ? moreAppTitle[moreAppSelectedIndex] : "";
}

// Puts up the loading picture and text before StartLevel is called, and stops the menu music. The
// picture may be null, in which case only the text appears.
void firstscreenbuttonlistner::loadlevel(int levelno, kv::GameObject* picture) {
  PlayButtonSound();
  if (picture) picture->SetActive(true);
  if (kv::GameObject* t = O("LOADING_TEXT")) t->SetActive(true);
  ShowGroup("level", false);
  selectedLevel = levelno;
  if (backgroundMusic) backgroundMusic->Stop();
  Constant_Init::noOfLaps = std::clamp(Constant_Init::noOfLaps, 1, Constant_Init::maxNoOfLapCount);
  legacy::StartLevel(world(), levelno);
}

// ---- input

void firstscreenbuttonlistner::HandleTouch(const kv::Vec2& at) {
  auto click = [this] { PlayButtonSound(); };
  const legacy::Texts& t = legacy::Current();
  if (Hit("FirstScreen", at)) {
    EndSplash(true);
  } else if (Hit("StartButton", at)) {
    click();
    HideMainMenu();
    if (kv::GameObject* bg = O("tbackground")) bg->SetActive(false);
    ShowGroup("level", true);
    setLabelText();
  } else if (Hit("levelbacktomainmenu", at)) {
    click();
    ShowGroup("level", false);
    ShowMainMenu();
  } else if (Hit("SoundButton", at)) {
    // The click comes before the switch and obeys the old setting: turning sound off is still
    // heard, turning it on is silent apart from the music.
    click();
    if (Constant_Init::SoundOffOn == 0) {
      Constant_Init::SoundOffOn = 1;
      world().store().SetInt(keys::kSoundOffOn, 1);
      if (backgroundMusic) backgroundMusic->Play();
    } else {
      Constant_Init::SoundOffOn = 0;
      world().store().SetInt(keys::kSoundOffOn, 0);
      if (backgroundMusic) backgroundMusic->Stop();
    }
    updateSoundButtonTexture();
  } else if (Hit("LanguageButton", at)) {
    click();
    HideMainMenu();
    if (kv::GameObject* bg = O("tbackground")) bg->SetActive(false);
    ShowGroup("language", true);
    setSelectedLang(Constant_Init::selectedLang);
  } else if (Hit("HelpButton", at)) {
    click();
    HideMainMenu();
    if (kv::GameObject* bg = O("tbackground")) bg->SetActive(false);
    ShowGroup("help", true);
    // The control scheme is looked at on each opening, so picture and texts match the setting of
    // that moment.
    if (auto* p = P("HelpScreen")) p->texture = Constant_Init::IsTouchControls ? HelpBackground_Touch : HelpBackground_Tilt;
    setLabelText();
  } else if (Hit("MoreAppButton", at)) {
    // The more-apps button opens the more-apps screen, its store button animating.
    click();
    HideMainMenu();
    if (kv::GameObject* bg = O("tbackground")) bg->SetActive(false);
    ShowGroup("moreapps", true);
    for (const char* n : {"MoreAppTitle", "AppStoreLabel"})
      if (kv::GameObject* o = O(n)) o->SetActive(true);
    UpdateMoreApp();
    if (!storeAnimating_) StartCoroutine(animateAppStoreButton());
  } else if (Hit("BackButton_CarDisplay", at)) {
    click();
    ShowGroup("bike", false);
    for (const char* n : {"CarColorLabel", "CharacterColorLabel"})
      if (kv::GameObject* o = O(n)) o->SetActive(false);
    ShowMainMenu();
  } else if (Hit("CarRightButton", at)) {
    click();
    // Steps forward and wraps: with eight paints, 7 is followed by 0. There is no button for
    // stepping back.
    Constant_Init::selectedColor = (Constant_Init::selectedColor + 1) % static_cast<int>(PlayerCarColor_L.size());
    setSelectedColor();
  } else if (Hit("CharacterRightButton", at)) {
    click();
    Constant_Init::selectedCharacter = (Constant_Init::selectedCharacter + 1) % static_cast<int>(CharacterColor.size());
    setSelectedCharacter();
  } else if (Hit("MoreAppBackButton", at)) {
    click();
    ShowGroup("moreapps", false);
    for (const char* n : {"MoreAppTitle", "AppStoreLabel"})
      if (kv::GameObject* o = O(n)) o->SetActive(false);
    ShowMainMenu();
  } else if (Hit("MoreAppRightButton", at)) {
    click();
    ++moreAppSelectedIndex;
    UpdateMoreApp();
  } else if (Hit("MoreAppLeftButton", at)) {
    click();
    --moreAppSelectedIndex;
    UpdateMoreApp();
  } else if (Hit("HelpScreen", at)) {
    click();
    ShowGroup("help", false);
    ShowMainMenu();
  } else if (Hit("BackButton", at)) {
    click();
    ShowGroup("language", false);
    ShowMainMenu();
  } else if (Hit("AppStoreButton", at)) {
    if (moreAppSelectedIndex >= 0 && moreAppSelectedIndex < static_cast<int>(moreAppURL.size()))
      kv::OpenUrl(moreAppURL[static_cast<size_t>(moreAppSelectedIndex)]);
  } else if (Hit("LevelLeftButton", at) || Hit("LevelRightButton", at)) {
    const bool left = Hit("LevelLeftButton", at);
    // At either end of the list the number stays and no click is heard; the refresh below then
    // just repeats the same state.
    if (left && Level_Number_LevelScreen > 1) {
      click();
      --Level_Number_LevelScreen;
    } else if (!left && Level_Number_LevelScreen < levelCount_) {
      click();
      ++Level_Number_LevelScreen;
    }
    ShowLevelPicture();
    if (auto* x = T("TRACK1_TEXT")) x->text = t.TRACK1_TEXT + " " + std::to_string(Level_Number_LevelScreen);
    updateLevelRightLeftButtonTexture();
  } else if (Hit("LapCountMinus", at) || Hit("LapCountPlus", at)) {
    const bool minus = Hit("LapCountMinus", at);
    if (minus && Constant_Init::noOfLaps > 1) --Constant_Init::noOfLaps;
    if (!minus && Constant_Init::noOfLaps < Constant_Init::maxNoOfLapCount) ++Constant_Init::noOfLaps;
    // The count is written to the store and to the overlay's copy together, so the settings, the
    // race and this screen agree on it.
    world().store().SetInt(keys::kLapCount, Constant_Init::noOfLaps);
    MonitorState::lapCount = Constant_Init::noOfLaps;  // the overlay's copy, which the race reads
    click();
    if (auto* x = T("LAPCOUNT")) x->text = std::to_string(Constant_Init::noOfLaps);
    updateLapPlusMinusButtonTexture();
  } else if (Hit("NextButton", at)) {
    click();
    // Closed tracks can be looked at with the arrows, and this test is what keeps them from going
    // on to the bike screen.
    if (!legacy::LevelOpen(world(), Level_Number_LevelScreen)) {
      // The level list has not opened it: shake the picture and stay.
      if (auto* tweens = world().service<kv::Tweens>(); tweens && O("level1")) tweens->Shake(*O("level1"), 0.01f, 0.3);
      return;
    }
    ShowGroup("level", false);
    ShowGroup("bike", true);
    for (const char* n : {"CarColorLabel", "CharacterColorLabel"})
      if (kv::GameObject* o = O(n)) o->SetActive(true);
    setSelectedColor();
  } else if (Hit("PlayButton", at)) {
    click();
    ShowGroup("bike", false);
    for (const char* n : {"CarColorLabel", "CharacterColorLabel"})
      if (kv::GameObject* o = O(n)) o->SetActive(false);
    loadlevel(Level_Number_LevelScreen, O("LoadingScreen"));
  } else if (Hit("AreasButton", at) || Hit("CoversButton", at) || Hit("HomeButton", at)) {
    // Their own buttons answer touches; keys and pads reach them here.
    if (!in_touch_) {
      const char* name = Hit("AreasButton", at) ? "AreasButton" : Hit("CoversButton", at) ? "CoversButton" : "HomeButton";
      // O(name) is not null here, because Hit has just found this object shown and under the
      // point.
      if (auto* b = O(name)->GetComponent<LegacyButton>()) b->Click();
    }
  } else {
    for (int i = 0; i < 8; ++i)
      if (Hit(kFlags[i], at)) {
        click();
        // The shared number is set and the choice passed to legacy::Choose first; setSelectedLang
        // then moves the marker and renews all texts.
        Constant_Init::selectedLang = i;
        legacy::Choose(world(), i);
        setSelectedLang(i);
        break;
      }
  }
}

void firstscreenbuttonlistner::LateUpdate() {
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  // Only the first pointer, in the frame it comes down.
  const auto pointers = kv::FramePointers(*in);
  if (!pointers.empty() && pointers.front().phase == kv::GesturePointer::kDown) {
    // Marks the call as coming from a real pointer, so that HandleTouch leaves the Areas, Covers
    // and Home buttons to their own handling and does not press them twice.
    in_touch_ = true;
    HandleTouch(pointers.front().position);
    in_touch_ = false;
  }
  Keys();
}

void firstscreenbuttonlistner::Update() {
  // The bike on show turns slowly.
  if (kv::GameObject* bike = O("BikeDisplay"); bike && bike->activeInHierarchy()) {
    // Scaled by the frame time so the speed does not depend on the frame rate. The angle starts at
    // 130 and grows by 25 per second, reaching 180 after two seconds.
    spin_ += static_cast<float>(time().deltaTime) * 25.0f;
    bike->transform().SetLocalEulerAngles(kv::Vec3(0, 130 + spin_, 0));
  }
  // These labels are not part of any group, so each frame they copy the state of a picture on
  // their screen. A label switched on elsewhere does not stay on unless that picture is shown.
  if (kv::GameObject* label = O("MoreAppTitle")) label->SetActive(Shown("MoreAppScreen"));
  if (kv::GameObject* label = O("AppStoreLabel")) label->SetActive(Shown("AppStoreButton"));
  for (const char* n : {"CarColorLabel", "CharacterColorLabel"})
    if (kv::GameObject* o = O(n)) o->SetActive(Shown("PlayButton"));
  if (kv::GameObject* o = O("AreasLabel")) o->SetActive(Shown("AreasButton"));
  if (kv::GameObject* o = O("CoversLabel")) o->SetActive(Shown("CoversButton"));
  if (kv::GameObject* o = O("MenuTitle")) o->SetActive(Shown("StartButton"));
}

// Must be called with the input service present, as LateUpdate makes sure; the pointer is used
// here without a test.
void firstscreenbuttonlistner::Keys() {
  kv::Input* in = world().service<kv::Input>();
  const std::string screen = shownScreen();
  if (screen == "splash") {
    if (in->GetButtonDown("Submit") || in->GetButtonDown("Cancel") || in->GetButtonDown("Jump")) EndSplash(true);
    return;
  }
  if (screen == "loading" || screen.empty()) return;
  std::vector<kv::GameObject*> buttons;
  for (const std::string& n : TouchOrder())
    if (n != "FirstScreen" && n != "HelpScreen" && Shown(n)) buttons.push_back(O(n));
  // The help screen has no buttons, so its full picture is the one target and Submit closes it.
  if (screen == "help") buttons = {O("HelpScreen")};
  // After a change of screen the focused button is no longer in the list, and the focus is dropped
  // before the next step is worked out from it.
  if (std::find(buttons.begin(), buttons.end(), focused_) == buttons.end()) focused_ = nullptr;
  const kv::Vec2 size = kv::ScreenSize(world());
  auto centre = [&](kv::GameObject* o) {
    const kv::render::Rect r = o->GetComponent<kv::GuiTexture>()->ScreenRect(size);
    return kv::Vec2(r.x + r.w / 2, r.y + r.h / 2);
  };
  focused_ = StepFocus(focused_, buttons, steps_.Step(in->GetAxisRaw("Horizontal"), in->GetAxisRaw("Vertical")), centre);
  if (in->GetButtonDown("Submit")) {
    kv::GameObject* target = focused_ ? focused_ : (buttons.empty() ? nullptr : buttons.front());
    // The press is sent as a touch at the button's centre. An earlier branch of HandleTouch whose
    // shown picture covers that point would take it, so button centres must stay clear of other
    // active pictures.
    if (target) HandleTouch(centre(target));
  } else if (in->GetButtonDown("Cancel")) {
    // Back: each screen's back button, the main menu's is the game's menu.
    static const std::map<std::string, std::string> kBack{{"level", "levelbacktomainmenu"},
                                                          {"bike", "BackButton_CarDisplay"},
                                                          {"language", "BackButton"},
                                                          {"help", "HelpScreen"},
                                                          {"moreapps", "MoreAppBackButton"}};
    // Screens in the table go back by a touch on their own back picture. The main menu is not in
    // it and loads backScene instead, provided that scene is in the build list.
    if (auto it = kBack.find(screen); it != kBack.end() && O(it->second)) HandleTouch(centre(O(it->second)));
    else if (screen == "main" && world().scenes().BuildIndexOf(backScene) >= 0) world().scenes().Load(backScene);
  }
  if (marker_) {
    // Submit or Cancel above may have just hidden the focused button, so its state is checked
    // again and the marker disappears in the same frame.
    marker_->SetActive(focused_ != nullptr && focused_->activeInHierarchy());
    if (focused_) {
      const kv::render::Rect r = focused_->GetComponent<kv::GuiTexture>()->ScreenRect(size);
      marker_->transform().SetPosition(kv::Vec3(0, 0, 0));
      // Leaves 6 pixels free on every side: a button at (100, 100) sized 80 by 40 gets a marker at
      // (94, 94) sized 92 by 52.
      if (auto* m = marker_->GetComponent<kv::GuiTexture>()) m->pixelInset = kv::Vec4(r.x - 6, r.y - 6, r.w + 12, r.h + 12);
    }
  }
}

// Follows the device between the two landscape directions and leaves the screen alone in any other
// position. The acceleration sign changes together with the screen, -1 for left and 1 for right,
// so that tilt readings can be matched to the turned picture; it is touched only when the screen
// really switches.
void firstscreenbuttonlistner::FixedUpdate() {
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  const kv::Orientation device = in->deviceOrientation();
  if (device == kv::Orientation::kLandscapeLeft && in->screenOrientation() != kv::Orientation::kLandscapeLeft) {
    in->SetScreenOrientation(kv::Orientation::kLandscapeLeft);
    Constant_Init::accelerationSign = -1;
  } else if (device == kv::Orientation::kLandscapeRight &&
             in->screenOrientation() != kv::Orientation::kLandscapeRight) {
    in->SetScreenOrientation(kv::Orientation::kLandscapeRight);
    Constant_Init::accelerationSign = 1;
  }
}

KV_REGISTER_COMPONENT(firstscreenbuttonlistner)

}  // namespace kelvane
