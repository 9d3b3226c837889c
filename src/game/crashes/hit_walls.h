// The player's crash. A collision with a side wall, or reaching a jump
// hurdle without jumping (the jump fall), throws the rider off: the race
// state goes to "crash under way", the bike burns, an explosion is copied
// onto it, one second later the crash is counted and the monitor's doors
// close, and then the race waits for the player to continue while the
// put-back (RespawnPlayer) puts the bike on the route again.
//
// A new crash is recognised again 2.5 s after the last one (shakeCamFlag).
#pragma once

#include <cstdint>
#include <string>

#include "game/crashes/player_recovery.h"
#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class GameObject;
}

namespace kelvane {

class AnimationPlaying;
class RespawnPlayer;

class HitWalls : public kv::Component, public PlayerRecovery, public HitWallsState {
  KV_COMPONENT(HitWalls)
 public:

  bool got_hit = false;       // just hit; cleared 0.1 s later by the put-back component
  bool crashed = false;       // a crash is being handled; cleared with got_hit
  bool shakeCam = false;      // from the crash until the doors close: the crash is counted once
  bool shakeCamFlag = true;   // no crash under way; false from a crash until 2.5 s later
  bool removeWheel = false;   // set at the crash, cleared at the put-back
  bool jumpCollider = false;  // a jump hurdle was reached without jumping (set by PlayerFall)
  kv::GameObject* root = nullptr;                 // the thrown-off rider (optional)
  AnimationPlaying* animPlayingScript = nullptr;  // the rider animation (own object's when not set)
  kv::TemplateRef exp;                            // explosion effect copied onto the bike
  int32_t flagNum = 3;                            // seconds before the rider's jump flag goes up
  RespawnPlayer* respawnPlayerScript = nullptr;   // the put-back on the same object (found at creation)

  static void Reflect(kv::Fields<HitWalls>& f);
  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const kv::Collision& c) override;
  void OnDestroy() override;

  // PlayerRecovery
  bool isCrashed() const override { return crashed; }
  bool cameraShake() const override { return shakeCam; }
  bool canRespawn() const override;
  void RequestRespawn() override;

  kv::Routine makeFall();
  kv::Routine jump();

 private:
  kv::Routine WallCrash(std::string otherTag);
  void ThrowRiderOff();  // rider shown, animation off
  void Burn();           // burnt look and the explosion
  void RaiseCrash();     // the once-per-crash flags
  void CountAndCloseDoors();
  bool SettleCrash();
};

}  // namespace kelvane
