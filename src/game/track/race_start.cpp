/*
 * Opens a race in a fixed order. buttoninput resets the shared state in Awake, then its Start sets
 * kRaceLoaded; buttoninput1 sees that in LateUpdate and launches the countdown coroutine, which
 * sets the racing state. The two share no pointers and talk through the static fields of Monitor
 * and Constant_Init. After the countdown, LateUpdate keeps the HUD and the counters up to date and
 * watches for a win or a loss.
 */
#include "game/track/race_start.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/audio/effects_channel.h"
#include "game/localization/language.h"
#include "game/localization/strings.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/track/race_timer.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"

namespace kelvane {

// "level_12" gives 12, while "level_", "level_2b" and "menu" give 0. The size limit is tested
// before each multiplication, so a long run of digits returns 0 before n can overflow. Since 0
// means no level, "level_0" counts as none.
int LevelNumberOf(std::string_view scene) {
  constexpr std::string_view kPrefix = "level_";
  if (scene.substr(0, kPrefix.size()) != kPrefix || scene.size() == kPrefix.size()) return 0;
  int n = 0;
  for (char c : scene.substr(kPrefix.size())) {
    if (c < '0' || c > '9' || n > 100000) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// ---------------------------------------------------------------- buttoninput

void buttoninput::Reflect(kv::Fields<buttoninput>& f) { f.Add("laps", &buttoninput::laps); }

// This has to happen in Awake, not Start: TimeScript::Start reads noOfLaps to stretch its clock,
// and would otherwise see the last race's value.
void buttoninput::Awake() {
  kv::Store& store = world().store();
  // Each level has its own laps; the menu's lap setting (also read in a level
  // opened on its own, before the overlay has read it) adds the laps it is set
  // above 1: 3 set on a one-lap level gives 3 laps, on a two-lap level 4.
  const int menuLaps = Monitor::delegateObject && Monitor::lapCount >= 1
                           ? Monitor::lapCount
                           : store.GetInt(keys::kLapCount, keys::kLapCountDefault);
  Constant_Init::noOfLaps = std::max(laps, 1) + std::max(menuLaps - 1, 0);
  // Whichever way the level was opened (the level list, Next, Restart, the
  // command line), the race is saved under its own number and Next follows it.
  if (const int level = LevelNumberOf(world().scenes().active().name); level > 0) {
    Constant_Init::LevelSelection = level;
    // Written only when it differs, which spares the store a write on each restart of the same
    // level.
    if (store.GetInt(keys::kSelectedLevel, 0) != level) store.SetInt(keys::kSelectedLevel, level);
  }
  Constant_Init::lapCount = 1;
  Constant_Init::playerDistanceCrossed = 0;
  Constant_Init::cPlayerDistanceCrossed = {};
  Constant_Init::gameState = GameState::kNotStarted;
  Constant_Init::gamePaused = false;
}

void buttoninput::Start() {
  Monitor::alertStatus = AlertStatus::kNone;
  // This is the signal buttoninput1::LateUpdate waits for; without it no countdown runs.
  Monitor::gameStatus = GameStatus::kRaceLoaded;
  RequestMusic("game");
  LanguageStartUp(world().store(), Constant_Init::selectedLang);
}

KV_REGISTER_COMPONENT(buttoninput)

// ---------------------------------------------------------------- buttoninput1

void buttoninput1::Reflect(kv::Fields<buttoninput1>& f) {
  f.Add("laplabel", &buttoninput1::laplabel)
      .Add("timelabel", &buttoninput1::timelabel)
      .Add("OneTwoThreeGo", &buttoninput1::OneTwoThreeGo)
      .Add("oneNumber", &buttoninput1::oneNumber)
      .Add("twoNumber", &buttoninput1::twoNumber)
      .Add("threeNumber", &buttoninput1::threeNumber)
      .Add("go", &buttoninput1::go)
      .Add("ting", &buttoninput1::ting)
      .Add("tong", &buttoninput1::tong);
}

// References set in the scene are kept and only empty ones are looked up. Without the overlay they
// stay null, which is why each use of them is guarded.
void buttoninput1::Start() {
  // The HUD lives in the shared overlay; a level scene cannot point at it.
  if (Monitor* m = Monitor::delegateObject) {
    // Gives null for a path that doesn't exist, so a renamed HUD object leaves its label unfilled.
    auto find = [m](const char* path) -> kv::GameObject* {
      kv::Transform* t = m->transform().Find(path);
      return t ? &t->gameObject() : nullptr;
    };
    if (!laplabel)
      if (kv::GameObject* o = find("GameplayInterface/PositionPanel/PositionValue")) laplabel = o->GetComponent<kv::Text>();
    // The time label belongs to timed races: only a level with a race timer fills it.
    if (!timelabel && world().FindObjectOfType<TimeScript>())
      if (kv::GameObject* o = find("GameplayInterface/TimeText")) timelabel = o->GetComponent<kv::Text>();
    if (!OneTwoThreeGo)
      if (kv::GameObject* o = find("GameplayInterface/OneTwoThreeGo")) OneTwoThreeGo = o->GetComponent<kv::RawImage>();
  }
  notExecuted = true;
  Monitor::numberOneTime = 0;
  Monitor::overtakeCount = 0;
  incrementOvertakeFlag = 0;
}

void buttoninput1::Awake() {
  kv::Graphics* g = world().service<kv::Graphics>();
  if (!g || g->renderer().GetBackend() == kv::render::Backend::Null) return;  // nothing is drawn
  for (const std::string* name : {&oneNumber, &twoNumber, &threeNumber, &go})
    if (!name->empty()) g->Texture(*name);
}

// Keeps the screen on whichever landscape side the phone is held.
void buttoninput1::FixedUpdate() {
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  const kv::Orientation d = in->deviceOrientation();
  // Any other reading, such as portrait, is ignored and the screen stays on the side it had.
  if ((d == kv::Orientation::kLandscapeLeft || d == kv::Orientation::kLandscapeRight) && in->screenOrientation() != d)
    in->SetScreenOrientation(d);
}

void buttoninput1::LateUpdate() {
  // Moving on to kCountdown at the end of this block makes it run once per load; otherwise each
  // frame would start another countdown.
  if (Monitor::gameStatus == GameStatus::kRaceLoaded) {
    notExecuted = true;
    Monitor::currentOvertakesCount = 0;
    Monitor::currentEnemiesCrashCount = 0;
    Monitor::currentNumberOneSecondsCount = 0;
    Monitor::currentSkidSecondsCount = 0;
    Monitor::currentCrashCount = 0;
    prevPlayerPosition = 100;
    StartCoroutine(doSomeStuff());
    Monitor::gameStatus = GameStatus::kCountdown;
  }
  const int place = Constant_Init::playerPosition;
  // Nothing is written while the place is higher than the number of cars.
  if (laplabel && Constant_Init::noOfCars >= place)
    laplabel->text = Constant_Strings::POSITION + " : " + std::to_string(place) + " / " +
                     std::to_string(Constant_Init::noOfCars);
  // The three parts are strings that TimeScript::ShowTime leaves in Constant_Strings.
  if (timelabel)
    timelabel->text = "Time : " + Constant_Strings::MINS + " : " + Constant_Strings::SECS + " : " +
                      Constant_Strings::MONOSECS;
  // The value 100 blocks the counting until the countdown's last step stores a real place, so
  // shuffling on the grid isn't taken for overtaking.
  if (prevPlayerPosition != 100) {
    // One frame starts one routine however many places are gained: 5 to 3 is a single call. Lost
    // places just move the mark down, so winning one back starts the routine again.
    if (place < prevPlayerPosition) {
      StartCoroutine(incrementOvertake());
      prevPlayerPosition = place;
    }
    if (prevPlayerPosition < place) prevPlayerPosition = place;
    if (place == 1) {
      Monitor::numberOneTime += static_cast<float>(time().deltaTime);
      // The sum is kept in seconds as a float and converted afresh, so fractions of a millisecond
      // aren't dropped each frame: 2.5 s gives 2500.
      Monitor::currentNumberOneSecondsCount = static_cast<int32_t>(Monitor::numberOneTime * 1000);
    }
  }
  if (notExecuted && (Constant_Init::gameState == GameState::kWon || Constant_Init::gameState == GameState::kLost)) {
    // Cleared before the routine starts, because the game state stays decided in the frames that
    // follow.
    notExecuted = false;
    StartCoroutine(Constant_Init::gameState == GameState::kWon ? wait() : wait1());
  }
}

// The pictures change at 0, 2, 4 and 5 seconds, and the last one goes at 6. A missing picture
// object only hides the countdown; the waits and state changes still happen.
kv::Routine buttoninput1::doSomeStuff() {
  auto show = [this](const std::string& picture) {
    if (!OneTwoThreeGo) return;
    OneTwoThreeGo->gameObject().SetActive(true);
    OneTwoThreeGo->texture = picture;
  };
  show(oneNumber);
  co_await kv::WaitForSeconds(2);
  show(twoNumber);
  PlayOnEffectsChannel(ting);
  co_await kv::WaitForSeconds(2);
  show(threeNumber);
  PlayOnEffectsChannel(ting);
  co_await kv::WaitForSeconds(1);
  // The race clock and the result check go by gameState, which changes here; gameStatus follows a
  // second later, once the go picture is gone.
  Constant_Init::gameState = GameState::kRacing;
  show(go);
  // Hundredths of a second of game time: a go at 12.5 s stores 1250.
  Monitor::timeTaken = static_cast<int32_t>(time().time * 100);
  {
    // The moment the racing starts, for frame-time tools to split a run at.
    char line[96];
    std::snprintf(line, sizeof line, "countdown: go at %.2f s of game time, frame %lld", time().time,
                  static_cast<long long>(time().frameCount));
    kv::Log(line);
  }
  Monitor::prevTimeTaken = 0;
  PlayOnEffectsChannel(tong);
  co_await kv::WaitForSeconds(1);
  if (OneTwoThreeGo) OneTwoThreeGo->gameObject().SetActive(false);
  if (Monitor::delegateObject) Monitor::delegateObject->playParticleEffect(1);
  // Replaces the 100, which switches on the overtake and first-place counting in LateUpdate.
  prevPlayerPosition = Constant_Init::playerPosition;
  Monitor::gameStatus = GameStatus::kRacing;
}

KV_REGISTER_COMPONENT(buttoninput1)

}  // namespace kelvane
