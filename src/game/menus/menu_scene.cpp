/*
 * Resets the race's shared state when a menu opens, then turns the back and confirm keys into
 * panel changes or scene loads. Awake sets the global state and asks for the overlay if there is
 * no Monitor; Start does the work that needs a live Monitor and gives up without one. The totals
 * text works separately, rebuilding itself from the store when the language version changes.
 */
#include "game/menus/menu_scene.h"

#include "game/audio/effects_channel.h"
#include "game/localization/language.h"
#include "game/localization/strings.h"
#include "game/menus/settings_buttons.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace kelvane {

void MenuScene::Reflect(kv::Fields<MenuScene>& f) {
  f.Add("backScene", &MenuScene::backScene)
      .Add("enterScene", &MenuScene::enterScene)
      .Add("homePanel", &MenuScene::homePanel)
      .Add("panels", &MenuScene::panels);
}

void MenuScene::Awake() {
  world().time().timeScale = 1;
  // An additive load keeps this menu's own scene in place. Start tests the Monitor again instead
  // of relying on this load having supplied it.
  if (!Monitor::delegateObject) world().scenes().Load("Essential", kv::LoadMode::kAdditive);
  Monitor::gameStatus = GameStatus::kIdle;
  Monitor::backCam = false;
  Constant_Init::gameState = GameState::kNotStarted;
  RequestMusic("menu");
  LanguageStartUp(world().store(), Constant_Init::SelectLanguage);
  Constant_Init::selectedLang = Constant_Init::SelectLanguage;
  if (auto* in = world().service<kv::Input>()) in->SetTargetFrameRate(60);
}

void MenuScene::Start() {
  Monitor* m = Monitor::delegateObject;
  if (!m) return;
  // Doors a crash closed, and the race's warning, do not follow the player into the menu.
  m->openDoor();
  if (m->wrongWay) m->wrongWay->gameObject().SetActive(false);
}

void MenuScene::Update() {
  kv::Input* in = world().service<kv::Input>();
  // LoadBehindLoadingScreen sets the status to kLoading, so once a key has started a load, further
  // keys are ignored until the status is none again.
  if (!in || Monitor::alertStatus != AlertStatus::kNone) return;
  using kv::PadButton;
  if (in->GetButtonDown("Cancel")) {
    // One press closes one panel, the first active one in list order, and the return keeps that
    // same press from also leaving for backScene.
    for (kv::Transform* p : panels) {
      if (p && p->gameObject().activeSelf()) {
        p->gameObject().SetActive(false);
        if (homePanel) homePanel->gameObject().SetActive(true);
        return;
      }
    }
    if (!backScene.empty()) LoadBehindLoadingScreen(world(), backScene);
    return;
  }
  if (in->GetButtonDown("Submit") && !enterScene.empty()) {
    for (kv::Transform* p : panels)
      if (p && p->gameObject().activeSelf()) return;
    LoadBehindLoadingScreen(world(), enterScene);
  }
}

KV_REGISTER_COMPONENT(MenuScene)

void StatTotalText::Reflect(kv::Fields<StatTotalText>& f) { f.Add("statistic", &StatTotalText::statistic); }

// A total never stored reads as 0; a statistic outside 1 to 5 gives an empty text.
std::string StatTotalText::Built() {
  kv::Store& s = world().store();
  switch (statistic) {
    case 1: return ConstantStrings::CRASH_COUNT + ": " + std::to_string(s.GetInt(keys::kCrashCount, 0));
    case 2: return ConstantStrings::OVERTAKE_COUNT + ": " + std::to_string(s.GetInt(keys::kOvertakeCount, 0));
    case 3: return ConstantStrings::ENEMIES_CRASHED + ": " + std::to_string(s.GetInt(keys::kCrashOtherCarsCount, 0));
    case 4:
      return ConstantStrings::NUMBER_ONE_DURATION + ": " + std::to_string(s.GetInt(keys::kNumberOneSecondsCount, 0)) +
             " " + ConstantStrings::SEC;
    case 5:
      return ConstantStrings::SKID_DURATION + ": " + std::to_string(s.GetInt(keys::kSkidSecondsCount, 0)) + " " +
             ConstantStrings::SEC;
    default: return {};
  }
}

void StatTotalText::Start() {
  text_ = gameObject().GetComponent<kv::Text>();
  Update();
}

void StatTotalText::Update() {
  // Only a new language version rebuilds the text, so a total that changes in the store meanwhile
  // is not shown until then.
  if (!text_ || shownVersion_ == LanguageVersion()) return;
  shownVersion_ = LanguageVersion();
  text_->text = Built();
}

KV_REGISTER_COMPONENT(StatTotalText)

}  // namespace kelvane
