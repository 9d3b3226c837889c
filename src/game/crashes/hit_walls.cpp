#include "game/crashes/hit_walls.h"

#include "game/crashes/dummy.h"
#include "game/crashes/respawn_player.h"
#include "game/race/monitor.h"
#include "game/services/app_promo_helper.h"
#include "game/state/constant_init.h"
#include "game/vehicles/rider_animation.h"
#include "platform/analytics/analytics.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace kelvane {
namespace {

constexpr double kCountAfter = 1.0;     // seconds from the hit to the count and the doors
constexpr double kCrashedAfter = 1.0;   // seconds more until the race waits for the player
constexpr double kRearmAfter = 0.5;     // seconds more until a new crash is recognised
constexpr double kJumpFlagFor = 0.5;    // seconds the rider's jump flag stays up

}  // namespace

void HitWalls::Reflect(kv::Fields<HitWalls>& f) {
  f.Add("root", &HitWalls::root)
      .Add("animPlayingScript", &HitWalls::animPlayingScript)
      .Add("exp", &HitWalls::exp)
      .Add("flagNum", &HitWalls::flagNum).Range(0, 3600);
}

void HitWalls::Awake() {
  instance = this;
  respawnPlayerScript = GetComponent<RespawnPlayer>();
  if (!animPlayingScript) animPlayingScript = GetComponent<AnimationPlaying>();
}

void HitWalls::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool HitWalls::canRespawn() const { return respawnPlayerScript && respawnPlayerScript->checkRespawn; }

void HitWalls::RequestRespawn() {
  if (respawnPlayerScript) respawnPlayerScript->respawn = true;
}

void HitWalls::OnCollisionEnter(const kv::Collision& c) {
  StartCoroutine(WallCrash(c.gameObject ? c.gameObject->tag() : std::string()));
}

void HitWalls::Update() {
  if (!jumpCollider) return;
  jumpCollider = false;
  StartCoroutine(makeFall());
}

// ---------------------------------------------------------------- steps

void HitWalls::ThrowRiderOff() {
  if (root) root->SetActive(true);
  if (animPlayingScript) animPlayingScript->SetEnabled(false);
}

void HitWalls::Burn() {
  if (respawnPlayerScript) respawnPlayerScript->SetAllSlots(respawnPlayerScript->blast);
  if (exp) world().Instantiate(exp, transform().position(), kv::Quat(1, 0, 0, 0), &transform());
}

void HitWalls::RaiseCrash() {
  dummy::playerGotHit = true;
  crashSounds = true;
  shakeCam = true;
  got_hit = true;
  crashed = true;
  removeWheel = true;
  shakeCamFlag = false;
  StartCoroutine(jump());
}

void HitWalls::CountAndCloseDoors() {
  if (shakeCam) {
    ++Monitor::currentCrashCount;
    if (Monitor::delegateObject) Monitor::delegateObject->closeDoor();
  }
  shakeCam = false;
}

// The crash played out: the race waits for the player, unless the race was
// decided meanwhile. False when it was (the crash ends there).
bool HitWalls::SettleCrash() {
  if (Constant_Init::gameState != GameState::kCrashing) {
    shakeCamFlag = true;
    return false;
  }
  Constant_Init::gameState = GameState::kCrashed;
  return true;
}

// ---------------------------------------------------------------- routines

kv::Routine HitWalls::WallCrash(std::string otherTag) {
  if (Constant_Init::gameState != GameState::kRacing) co_return;
  if (!((!got_hit && otherTag == "SideWalls") || jumpCollider)) co_return;
  Constant_Init::gameState = GameState::kCrashing;
  if (auto* a = world().service<kv::Analytics>())
    a->AddProgressionEvent(kv::ProgressionStatus::kFail, "Crashed_" + world().scenes().active().name);
  ThrowRiderOff();
  if (shakeCamFlag) {
    RaiseCrash();
    Burn();
  }
  co_await kv::WaitForSeconds(kCountAfter);
  CountAndCloseDoors();
  co_await kv::WaitForSeconds(kCrashedAfter);
  // A race decided while the rider was down (the rival reached the finish,
  // the time ran out) keeps its result: no crash alert, and no Continue that
  // would start the decided race again and then never show its result panel.
  if (!SettleCrash()) co_return;
  AppPromoHelper::ShowGameOverPromoAd();
  RequestRespawn();
  co_await kv::WaitForSeconds(kRearmAfter);
  shakeCamFlag = true;
}

kv::Routine HitWalls::makeFall() {
  if (root) root->SetActive(true);
  Constant_Init::gameState = GameState::kCrashing;
  if (animPlayingScript) animPlayingScript->SetEnabled(false);
  Burn();
  if (shakeCamFlag) {
    jumpCollider = false;
    RaiseCrash();
  }
  co_await kv::WaitForSeconds(kCountAfter);
  CountAndCloseDoors();
  if (!SettleCrash()) co_return;
  co_await kv::WaitForSeconds(kCrashedAfter);
  RequestRespawn();
  co_await kv::WaitForSeconds(kRearmAfter);
  shakeCamFlag = true;
}

kv::Routine HitWalls::jump() {
  co_await kv::WaitForSeconds(flagNum);
  if (animPlayingScript) animPlayingScript->jumpFlag = true;
  co_await kv::WaitForSeconds(kJumpFlagFor);
  if (animPlayingScript) {
    animPlayingScript->jumpFlag = false;
    animPlayingScript->gameStarted = false;
  }
}

KV_REGISTER_COMPONENT(HitWalls)

}  // namespace kelvane
