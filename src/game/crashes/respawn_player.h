// The player's put-back. A request (`respawn`: from a crash, the wrong-way
// check or the continue button) is taken only while no put-back is under way
// (`checkRespawn`); a request made during one is dropped. The put-back
// restores the bike's look, stands it on the route 5 behind the furthest
// progress the player reached, and 0.15 s later lets physics have it again,
// turned towards the route ahead.
//
// The doors a crash or the wrong-way check closed are opened again once a
// put-back has completed and the race is running again.
#pragma once

#include <string>
#include <vector>

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
class MeshRenderer;
}  // namespace kv

namespace kelvane {

class HitWalls;
class WaypointProgressTracker;

class RespawnPlayer : public kv::Component, public RespawnPlayerState {
  KV_COMPONENT(RespawnPlayer)
 public:

  static constexpr float kBehindBest = 5;      // world units behind the furthest progress
  static constexpr double kKinematicFor = 0.15;  // seconds the bike is held before physics takes it
  static constexpr double kSettleFor = 0.2;      // seconds more until a new put-back is accepted
  static constexpr float kClearReach = 6;        // world units: no rival this close to the put-back spot
  static constexpr int kClearSteps = 6;          // spots tried, each kClearReach further back
  static constexpr double kHitClearAfter = 0.1;  // seconds until got_hit and crashed clear

  bool respawn = false;                 // a put-back is requested
  bool checkRespawn = true;             // no put-back under way; requests are taken only then
  kv::GameObject* Car = nullptr;        // the bike model whose renderer has one or two material slots
  std::string body;                     // material: the normal look (two-slot models, both slots)
  std::string tyre;                     // material: the normal look of a one-slot model
  std::string blast;                    // material: the burnt look
  std::vector<std::string> myMat;       // the bike renderer's material slots, taken at start
  kv::GameObject* blackCam = nullptr;   // hidden at the put-back (optional)
  WaypointProgressTracker* progressTrackScript = nullptr;  // own object's (found at start)
  HitWalls* hitWallsScript = nullptr;                      // own object's (found at start)

  static void Reflect(kv::Fields<RespawnPlayer>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Every material slot of `Car` gets `material`.
  void SetAllSlots(const std::string& material);
  // The normal look: one slot gets `tyre`, two slots both get `body`.
  void RestoreLook();

  kv::Routine wait();
  kv::Routine waitAfterCrash();
  float ClearSpot(float wanted) const;

 private:
  kv::MeshRenderer* Renderer() const;
  void ApplySlots();
  bool reopenDoors_ = false;  // a put-back ran since the doors were last opened
};

}  // namespace kelvane
