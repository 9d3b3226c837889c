#include "game/crashes/respawn_player.h"

#include <algorithm>
#include <vector>

#include "game/crashes/dummy.h"
#include "game/crashes/hit_walls.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "game/vehicles/rider_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/physics/components.h"

namespace kelvane {

void RespawnPlayer::Reflect(kv::Fields<RespawnPlayer>& f) {
  f.Add("Car", &RespawnPlayer::Car)
      .Add("body", &RespawnPlayer::body)
      .Add("tyre", &RespawnPlayer::tyre)
      .Add("blast", &RespawnPlayer::blast)
      .Add("blackCam", &RespawnPlayer::blackCam);
}

void RespawnPlayer::Awake() { instance = this; }

void RespawnPlayer::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void RespawnPlayer::Start() {
  progressTrackScript = GetComponent<WaypointProgressTracker>();
  hitWallsScript = GetComponent<HitWalls>();
  if (kv::MeshRenderer* r = Renderer()) myMat = r->materialNames();
}

kv::MeshRenderer* RespawnPlayer::Renderer() const {
  if (!Car) return nullptr;
  if (auto* r = Car->GetComponent<kv::MeshRenderer>()) return r;
  return Car->GetComponentInChildren<kv::MeshRenderer>(true);
}

void RespawnPlayer::ApplySlots() {
  kv::MeshRenderer* r = Renderer();
  if (!r) return;
  for (size_t i = 0; i < myMat.size(); ++i)
    if (!myMat[i].empty()) r->SetMaterial(static_cast<int>(i), myMat[i]);
}

void RespawnPlayer::SetAllSlots(const std::string& material) {
  if (myMat.empty())
    if (kv::MeshRenderer* r = Renderer()) myMat = r->materialNames();
  for (std::string& m : myMat) m = material;
  ApplySlots();
}

void RespawnPlayer::RestoreLook() {
  if (myMat.size() == 1) {
    myMat[0] = tyre;
  } else if (myMat.size() == 2) {
    myMat[0] = body;
    myMat[1] = body;
  }
  ApplySlots();
}

void RespawnPlayer::Update() {
  HitWalls* hit = hitWallsScript;
  if (respawn && checkRespawn) {
    if (hit) hit->removeWheel = false;
    checkRespawn = false;
    respawn = false;
    reopenDoors_ = true;
    StartCoroutine(wait());
    if (hit && hit->root) hit->root->SetActive(false);
    if (hit && hit->animPlayingScript) hit->animPlayingScript->SetEnabled(true);
  }
  if (!checkRespawn) respawn = false;  // a request during a put-back is dropped
  if (hit && hit->got_hit) StartCoroutine(waitAfterCrash());
  // The crash or the wrong-way check closed the doors; open them once the
  // bike is back and the race runs again (the pause button works again).
  if (reopenDoors_ && checkRespawn && Constant_Init::gameState == GameState::kRacing) {
    reopenDoors_ = false;
    if (Monitor::delegateObject) Monitor::delegateObject->openDoor();
  }
}

kv::Routine RespawnPlayer::wait() {
  RestoreLook();
  auto* rb = GetComponent<kv::Rigidbody>();
  if (rb) rb->SetKinematic(true);
  // On the racing line, behind the best progress and clear of the rivals.
  if (progressTrackScript && progressTrackScript->circuit)
    transform().SetPosition(
        progressTrackScript->circuit->GetRoutePosition(ClearSpot(Constant_Init::playerDistanceCrossed - kBehindBest)));
  co_await kv::WaitForSeconds(kKinematicFor);
  if (rb) rb->SetKinematic(false);
  // Facing the route: its steering target lies ahead along it.
  if (progressTrackScript && progressTrackScript->target) transform().LookAt(*progressTrackScript->target);
  if (blackCam) blackCam->SetActive(false);
  co_await kv::WaitForSeconds(kSettleFor);
  dummy::playerGotHit = false;
  checkRespawn = true;
}

// The put-back distance along the route: `wanted`, or further back in steps
// until no rival stands within reach of the spot (at most a few steps).
float RespawnPlayer::ClearSpot(float wanted) const {
  const WaypointCircuit* route = progressTrackScript ? progressTrackScript->circuit : nullptr;
  if (!route) return wanted;
  const std::vector<kv::GameObject*> rivals = world().FindGameObjectsWithTag("opponents");
  float at = wanted;
  for (int step = 0; step < kClearSteps; ++step, at -= kClearReach) {
    const kv::Vec3 spot = route->GetRoutePosition(at);
    const bool taken = std::any_of(rivals.begin(), rivals.end(), [&](const kv::GameObject* r) {
      return r->activeInHierarchy() && glm::distance(r->transform().position(), spot) < kClearReach;
    });
    if (!taken) return at;
  }
  return wanted;
}

kv::Routine RespawnPlayer::waitAfterCrash() {
  co_await kv::WaitForSeconds(kHitClearAfter);
  if (hitWallsScript) {
    hitWallsScript->got_hit = false;
    hitWallsScript->crashed = false;
  }
}

KV_REGISTER_COMPONENT(RespawnPlayer)

}  // namespace kelvane
