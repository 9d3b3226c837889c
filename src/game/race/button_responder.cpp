#include "game/race/button_responder.h"

#include <string>

#include "game/audio/music_player.h"
#include "game/race/monitor.h"
#include "game/services/jc_bridge.h"
#include "game/state/keys.h"
#include "game/vehicles/player_jump.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

// The loading screen before a scene change of buttons 1 to 3.
void ShowLoading() {
  Monitor::alertStatus = AlertStatus::kLoading;
  if (Monitor::delegateObject) Monitor::delegateObject->activateLoading();
  Monitor::gameStatus = GameStatus::kIdle;
}

}  // namespace

void ButtonResponder::Reflect(kv::Fields<ButtonResponder>& f) {
  ReflectTinting(f);
  f.Add("buttonNumber", &ButtonResponder::buttonNumber).Range(0, 1000);
}

void ButtonResponder::OnStart() { Monitor::alertStatus = AlertStatus::kNone; }

void ButtonResponder::OnUpdate() {
  isEnabled = Monitor::alertStatus == AlertStatus::kNone || buttonNumber == 100;
}

void ButtonResponder::OnButtonHold() {
  if (buttonNumber == 4) Monitor::backCam = true;
}

void ButtonResponder::OnButtonExit() {
  if (buttonNumber == 4) Monitor::backCam = false;
}

bool ButtonResponder::PauseRace(kv::World& world) {
  if (Monitor::gameStatus != GameStatus::kRacing) return false;
  JCBridge::LaunchAdInterstitial();
  Monitor::gameStatus = GameStatus::kPaused;
  world.time().timeScale = kPausedTimeScale;
  return true;
}

void ButtonResponder::OnButtonClicked() {
  kv::World& w = world();
  kv::Scenes& scenes = w.scenes();
  switch (buttonNumber) {
    case 1:
      ShowLoading();
      scenes.Load("AreaScene");
      break;
    case 2:
      ShowLoading();
      scenes.Load("HelpScene");
      break;
    case 3:
      ShowLoading();
      w.time().timeScale = 1;
      scenes.Load("FirstScene");
      break;
    case 4:
      Monitor::backCam = false;
      break;
    case 5:
      PauseRace(w);
      break;
    case 6:
      w.time().timeScale = 1;
      Monitor::gameStatus = GameStatus::kRacing;
      break;
    case 7:
      w.time().timeScale = 1;
      scenes.Load(scenes.active().name);
      break;
    case 8: {
      w.time().timeScale = 1;
      // After the last level there is no next one: back to the level list.
      const std::string next = "level_" + std::to_string(w.store().GetInt(keys::kSelectedLevel, 0));
      if (scenes.BuildIndexOf(next) >= 0) {
        scenes.Load(next);
      } else {
        ShowLoading();
        scenes.Load("AreaScene");
      }
      break;
    }
    case 11:
      if (!PlayerJump::jumpFlag && PlayerJump::jumpCondition) PlayerJump::jumpButton = true;
      break;
    case 100:
      Monitor::alertStatus = AlertStatus::kNone;
      break;
    default:
      break;
  }
  if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
}

KV_REGISTER_COMPONENT(ButtonResponder)

void FocusPause::Update() {
  kv::Input* in = world().service<kv::Input>();
  if (in && in->focusLostThisFrame()) ButtonResponder::PauseRace(world());
}

KV_REGISTER_COMPONENT(FocusPause)

}  // namespace kelvane
