/*
 * Watches the shared game state for a crash and runs the alert from there. Update starts the
 * ShowAlert coroutine, which shows the panel after a short wait and then slows time. The panel's
 * buttons only mark a pending press, and the handler's onRestart, onContinue and onHome carry the
 * operations out. After a continue, Update sees the state back at kRacing and takes the alert
 * down.
 */
#include "game/race/crash_alert.h"

#include <vector>

#include "game/localization/strings.h"

#include "game/audio/music_player.h"
#include "game/crashes/hit_walls.h"
#include "game/crashes/respawn_player.h"
#include "game/race/monitor.h"
#include "game/services/app_promo_helper.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
#include "game/state/rider_input.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace kelvane {

// ---------------------------------------------------------------- ButtonHandler

void ButtonHandler::Reflect(kv::Fields<ButtonHandler>& f) {
  f.Add("crashAlert", &ButtonHandler::crashAlert).Add("helpText", &ButtonHandler::helpText);
}

void ButtonHandler::Awake() { world().time().timeScale = 1; }

void ButtonHandler::Start() {
  // onRestart loads the scene without touching the time scale, so the fresh level has to leave the
  // alert's near standstill here.
  world().time().timeScale = 1;
  if (crashAlert) crashAlert->gameObject().SetActive(false);
  // The order matters: kJumpTip is the index of the jump tip, and ShowRandomTip leaves out that
  // index where there are no hurdles.
  txtArray = {ScreenTexts::TIP_BRAKE_TURN, ScreenTexts::TIP_JUMP, ScreenTexts::TIP_BRAKE_SPEED};
  ShowRandomTip();
}

bool ButtonHandler::Shown() const { return crashAlert && crashAlert->gameObject().activeSelf(); }

// A tip drawn from those that fit the level: the jump tip only where there
// are hurdles to jump.
void ButtonHandler::ShowRandomTip() {
  if (!helpText || txtArray.empty()) return;
  const bool hurdles = !world().FindGameObjectsWithTag("JumpCollider").empty();
  std::vector<const std::string*> fit;
  for (size_t i = 0; i < txtArray.size(); ++i)
    if (hurdles || i != kJumpTip) fit.push_back(&txtArray[i]);
  if (fit.empty()) return;
  // The bounds are indexes into the tips that fit: without hurdles two of the three remain, and
  // the draw is made with 0 and 1.
  helpText->text = *fit[static_cast<size_t>(world().RandomRange(0, static_cast<int>(fit.size()) - 1))];
}

void ButtonHandler::Update() {
  if (Constant_Init::gameState == GameState::kCrashed && !Shown() && Monitor::gameStatus != GameStatus::kIdle) {
    ShowRandomTip();
    JCBridge::LaunchAdInterstitial();
    StartCoroutine(ShowAlert());
    // Setting kIdle keeps this branch from running again. Shown() stays false until the
    // coroutine's wait is over, so otherwise each update in between would ask for another
    // interstitial and start another coroutine.
    Monitor::gameStatus = GameStatus::kIdle;
  } else if (Constant_Init::gameState == GameState::kRacing && Shown()) {
    crashAlert->gameObject().SetActive(false);
    Monitor::gameStatus = GameStatus::kRacing;
    world().time().timeScale = 1;
  }
}

kv::Routine ButtonHandler::ShowAlert() {
  co_await kv::WaitForSeconds(kAlertDelay);
  if (crashAlert) crashAlert->gameObject().SetActive(true);
  // Time is slowed only after the wait, which counts game time: at this scale 0.1 game seconds
  // would last 100000 real ones.
  world().time().timeScale = kAlertTimeScale;
}

void ButtonHandler::onRestart() {
  AppPromoHelper::HidePromoAd();
  kv::Scenes& scenes = world().scenes();
  scenes.Load(scenes.active().buildIndex);
}

void ButtonHandler::onContinue() {
  AppPromoHelper::HidePromoAd();
  // The panel and the time scale are not touched here; the next Update finds kRacing with the
  // alert still shown and resets both.
  Constant_Init::gameState = GameState::kRacing;
  if (HitWalls* h = HitWalls::instance) {
    h->got_hit = true;
    h->crashed = true;
  }
  if (RespawnPlayer* r = RespawnPlayer::instance) r->respawn = true;
}

void ButtonHandler::onHome() {
  AppPromoHelper::ShowMainPromoAd();
  // The alert stood time still; the menu must not inherit that.
  world().time().timeScale = 1;
  world().scenes().Load("FirstScene");
}

KV_REGISTER_COMPONENT(ButtonHandler)

// ---------------------------------------------------------------- CrashAlertButton

void CrashAlertButton::Reflect(kv::Fields<CrashAlertButton>& f) {
  ReflectTinting(f);
  f.Add("handler", &CrashAlertButton::handler)
      .Add("action", &CrashAlertButton::action);
}

void CrashAlertButton::OnStart() {
  if (action != "onRestart" && action != "onContinue" && action != "onHome")
    kv::Log("CrashAlertButton '" + gameObject().name() + "': unknown action '" + action +
            "' (want onRestart, onContinue or onHome)");
}

// The alert's buttons are the rider's presses: they act, through the
// handler, once the frame's updates have run.
void CrashAlertButton::OnButtonClicked() {
  if (handler) {
    RiderInput& press = RiderControls::pending;
    if (action == "onRestart") press.restart = true;
    else if (action == "onContinue") press.resume = true;
    else if (action == "onHome") press.home = true;
  }
  if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
}

KV_REGISTER_COMPONENT(CrashAlertButton)

}  // namespace kelvane
