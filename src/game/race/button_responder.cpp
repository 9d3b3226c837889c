/*
 * Handles a click in one of two ways: the rider's buttons leave a flag in RiderControls::pending
 * or drop a look-back bit, and other numbers run Perform at once. Perform also holds the effects
 * of home, pause, resume, restart and next, for when such a press acts. The effects meet in shared
 * state: Monitor's static alert and game status, and the world's time scale, which a pause lowers
 * and the ways out of it set back to 1.
 */
#include "game/race/button_responder.h"

#include <string>

#include "game/audio/music_player.h"
#include "game/race/monitor.h"
#include "game/services/jc_bridge.h"
#include "game/state/keys.h"
#include "game/state/rider_input.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

// The loading screen before a scene change of buttons 1 to 3.
void ShowLoading() {
  // The status must be set first, because activateLoading returns at once unless it reads
  // kLoading.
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
  // Worked out again on each update, so the buttons come back by themselves when the alert closes.
  // Number 100 is exempt because its click is what closes it.
  isEnabled = Monitor::alertStatus == AlertStatus::kNone || buttonNumber == 100;
}

void ButtonResponder::OnButtonHold() {
  // Sets this button's bit only; the look-back key has its own, so letting go of one does not end
  // the view while the other is held.
  if (buttonNumber == kLookBack) RiderControls::lookBackHolds |= kLookBackButton;
}

void ButtonResponder::OnButtonExit() {
  if (buttonNumber == kLookBack) RiderControls::lookBackHolds &= static_cast<uint8_t>(~kLookBackButton);
}

bool ButtonResponder::PauseRace(kv::World& world) {
  // Also stops a second press during the pause from asking for another interstitial.
  if (Monitor::gameStatus != GameStatus::kRacing) return false;
  JCBridge::LaunchAdInterstitial();
  Monitor::gameStatus = GameStatus::kPaused;
  world.time().timeScale = kPausedTimeScale;
  return true;
}

void ButtonResponder::Perform(kv::World& w, int32_t buttonNumber) {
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
    case kHome:
      ShowLoading();
      w.time().timeScale = 1;
      scenes.Load("FirstScene");
      break;
    case kPause:
      PauseRace(w);
      break;
    case kResume:
      w.time().timeScale = 1;
      Monitor::gameStatus = GameStatus::kRacing;
      break;
    case kRestart:
      w.time().timeScale = 1;
      scenes.Load(scenes.active().name);
      break;
    case kNext: {
      w.time().timeScale = 1;
      // After the last level there is no next one: back to the level list.
      const std::string next = "level_" + std::to_string(w.store().GetInt(keys::kSelectedLevel, 0));
      // The stored level number is used as it stands, with nothing added: 4 gives "level_4". A
      // negative index means the build has no such scene.
      if (scenes.BuildIndexOf(next) >= 0) {
        scenes.Load(next);
      } else {
        ShowLoading();
        scenes.Load("AreaScene");
      }
      break;
    }
    case 100:
      Monitor::alertStatus = AlertStatus::kNone;
      break;
    default:
      break;
  }
}

void ButtonResponder::OnButtonClicked() {
  RiderInput& press = RiderControls::pending;
  switch (buttonNumber) {
    case kHome: press.home = true; break;
    case kLookBack: RiderControls::lookBackHolds &= static_cast<uint8_t>(~kLookBackButton); break;
    case kPause: press.pause = true; break;
    case kResume: press.resume = true; break;
    case kRestart: press.restart = true; break;
    case kNext: press.next = true; break;
    case kJump: press.jump = true; break;
    default: Perform(world(), buttonNumber); break;
  }
  if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
}

KV_REGISTER_COMPONENT(ButtonResponder)

void FocusPause::Update() {
  kv::Input* in = world().service<kv::Input>();
  // As a press of the pause button: it pauses only a running race.
  if (in && in->focusLostThisFrame()) RiderControls::pending.pause = true;
}

KV_REGISTER_COMPONENT(FocusPause)

}  // namespace kelvane
