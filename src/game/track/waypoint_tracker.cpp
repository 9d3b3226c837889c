/*
 * Measures how far each rider has come along a waypoint circuit and keeps a target object ahead of
 * it on the route. The tracker's Update moves its distances towards the rider's position and
 * publishes them in Constant_Init, where the ranking reads them. For the player it also compares
 * the best distance with the present one to blink the wrong-way sign and, through coroutines, ask
 * for a put-back. HitWayPoint supplies the shared OnWay flag for that decision. WaypintIns works
 * apart from these, dropping numbered copies of an object at intervals.
 */
#include "game/track/waypoint_tracker.h"

#include <cmath>
#include <cstdio>

#include "game/crashes/player_recovery.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/ui/widgets.h"

namespace kelvane {

// "PlayerCar" gives -1 and "ComputerCar-3" gives 2; a name that matches neither form gives 0.
int UtilsClass::GetCarIndex(const std::string& name) {
  if (name == "PlayerCar") return -1;
  for (int i = 1; i <= 8; ++i)
    if (name == "ComputerCar-" + std::to_string(i)) return i - 1;
  return 0;
}

namespace {
// Without a circuit the result is a default RoutePoint, so callers need no null check.
RoutePoint PointOf(const WaypointCircuit* c, float d) { return c ? c->GetRoutePoint(d) : RoutePoint{}; }
}  // namespace

// ---------------------------------------------------------------- tracker

void WaypointProgressTracker::Reflect(kv::Fields<WaypointProgressTracker>& f) {
  f.Add("circuit", &WaypointProgressTracker::circuit)
      .Add("circuit1", &WaypointProgressTracker::circuit1)
      .Add("lookAheadForTargetOffset", &WaypointProgressTracker::lookAheadForTargetOffset)
      .Add("lookAheadForTargetFactor", &WaypointProgressTracker::lookAheadForTargetFactor)
      .Add("lookAheadForSpeedOffset", &WaypointProgressTracker::lookAheadForSpeedOffset)
      .Add("lookAheadForSpeedFactor", &WaypointProgressTracker::lookAheadForSpeedFactor)
      .Add("progressStyle", &WaypointProgressTracker::progressStyle).Range(0, 1)
      .Add("target", &WaypointProgressTracker::target)
      .Add("cube", &WaypointProgressTracker::cube);
}

// The index must be set before Reset, which publishes under it, and circuit before circuit1, which
// falls back to it.
void WaypointProgressTracker::Start() {
  carIndex = UtilsClass::GetCarIndex(gameObject().name());
  if (!circuit) circuit = world().FindObjectOfType<WaypointCircuit>();  // a built track's route
  if (!circuit1) circuit1 = circuit;
  // A rider without a target gets an object of its own, named after it.
  if (!target) target = &world().CreateObject(gameObject().name() + " Waypoint Target")->transform();
  if (gameObject().name() == "PlayerCar")
    for (auto& c : gameObject().components())
      if (auto* r = dynamic_cast<PlayerRecovery*>(c.get())) recovery = r;
  if (Monitor::delegateObject) wrongWay = Monitor::delegateObject->wrongWay;
  Reset();
  // Makes the first speed sample start from where the rider stands and not from an unrelated
  // position.
  lastPosition = transform().position();
  StartCoroutine(AfterStart());
}

// Holds the wrong-way check in Update back for the first 8 seconds.
kv::Routine WaypointProgressTracker::AfterStart() {
  co_await kv::WaitForSeconds(8);
  waitAtStart = true;
}

// Sets the player's best and present distance together; during Update they part, as only the
// present one may fall. A computer index beyond the shared array is dropped.
void WaypointProgressTracker::Publish() {
  if (carIndex == -1) {
    Constant_Init::playerDistanceCrossed = Constant_Init::playerProgress = progressDistance;
  } else if (carIndex >= 0 && carIndex < static_cast<int>(Constant_Init::cPlayerDistanceCrossed.size())) {
    Constant_Init::cPlayerDistanceCrossed[static_cast<size_t>(carIndex)] = progressDistance;
  }
}

void WaypointProgressTracker::Reset() {
  progressDistance = 0;
  Publish();
  progressNum = 0;
  // In this style Update returns before moving the target, so it stays at the first waypoint.
  if (progressStyle == ProgressStyle::PointToPoint && circuit && !circuit->Waypoints().empty() && target) {
    kv::Transform* first = circuit->Waypoints().front();
    target->SetPosition(first->position());
    target->SetRotation(first->rotation());
  }
}

bool WaypointProgressTracker::Crashed() const { return recovery && recovery->isCrashed(); }

void WaypointProgressTracker::Update() {
  const float dt = static_cast<float>(time().deltaTime);
  // 1. Ease the roll back to upright.
  {
    // Only the z angle is dropped; pitch and heading stay. At dt = 0.02 the turn covers 0.4 of the
    // remaining roll.
    const kv::Vec3 e = transform().localEulerAngles();
    const kv::Quat upright = kv::math::FromEuler({e.x, e.y, 0});
    transform().SetLocalRotation(kv::math::Slerp(transform().localRotation(), upright, 20 * dt));
  }
  if (progressStyle == ProgressStyle::PointToPoint || !circuit) return;
  const kv::Vec3 here = transform().position();
  // 3. Speed.
  if (dt > 0) speed = kv::math::Lerp(speed, glm::length(lastPosition - here) / dt, dt);
  // 4. Target.
  if (target && circuit1) {
    // Look-ahead grows with speed: progress 100, offset 5, factor 0.1 and speed 30 put the target
    // at 108. Its rotation uses the separate speed pair of look-ahead values.
    target->SetPosition(
        circuit1->GetRoutePosition(playerProgDist2 + lookAheadForTargetOffset + lookAheadForTargetFactor * speed));
    const kv::Vec3 dir =
        circuit1->GetRoutePoint(playerProgDist2 + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed).direction;
    target->SetRotation(kv::math::LookRotation(dir));
  }
  // 5. Progress points.
  progressPoint = PointOf(circuit, progressDistance);
  progressPoint2 = PointOf(circuit1, playerProgDist2);
  // 6. Progress along the measuring route.
  const kv::Vec3 d = progressPoint.position - here;
  // A negative dot product means the progress point lies behind the rider along the route. Half
  // the gap is then added, so a point 4 m behind moves on by 2 m; otherwise half is taken off.
  if (glm::dot(d, progressPoint.direction) < 0) {
    progressDistance += glm::length(d) * 0.5f;
    if (carIndex == -1) {
      // The player's best distance only rises here, so riding back does not lower it.
      // playerProgDist1 stays 5 m short of that best for the wrong-way test.
      if (progressDistance > Constant_Init::playerDistanceCrossed) {
        Constant_Init::playerDistanceCrossed = progressDistance;
        playerProgDist1 = progressDistance - 5;
        if (cube) {
          cube->SetPosition(
              circuit->GetRoutePosition(progressDistance + 10 + lookAheadForTargetOffset + lookAheadForTargetFactor * speed));
          if (target) cube->SetRotation(target->rotation());
        }
      }
    } else {
      Publish();
    }
  } else {
    progressDistance -= glm::length(d) * 0.5f;
  }
  // Follows the player both ways, below zero too, which RankPlayer needs before the start line is
  // passed.
  if (carIndex == -1) Constant_Init::playerProgress = progressDistance;
  // 7. Forward-only progress along the target's route.
  const kv::Vec3 d2 = progressPoint2.position - here;
  // With no backward branch, the target keeps its place on the route when the rider turns round.
  if (glm::dot(d2, progressPoint2.direction) < 0) playerProgDist2 += glm::length(d2) * 0.5f;
  // 8. Wrong way (the player only).
  if (waitAtStart && gameObject().name() == "PlayerCar") {
    // With a best of 200, playerProgDist1 is 195: the sign can blink once progress falls below
    // 180, and is hidden above 180 while OnWay holds.
    if (playerProgDist1 < progressDistance + 15 && HitWayPoint::OnWay) {
      if (wrongWay) wrongWay->gameObject().SetActive(false);
    } else if (playerProgDist1 > progressDistance + 15 && blinkWrongWay && !Crashed() && !HitWayPoint::OnWay &&
               Constant_Init::gameState == GameState::kRacing) {
      // Cleared until blinkWrong ends, so only one blink runs at a time. checkDistance may be
      // started again with each blink, but returns at once while an earlier one is running.
      blinkWrongWay = false;
      StartCoroutine(blinkWrong());
      StartCoroutine(checkDistance());
    }
  }
  lastPosition = here;
}

// One blink lasts 0.6 seconds; setting the flag at the end lets Update start the next if the
// player is still going wrong.
kv::Routine WaypointProgressTracker::blinkWrong() {
  if (wrongWay) wrongWay->gameObject().SetActive(true);
  co_await kv::WaitForSeconds(0.3);
  if (wrongWay) wrongWay->gameObject().SetActive(false);
  co_await kv::WaitForSeconds(0.3);
  blinkWrongWay = true;
}

kv::Routine WaypointProgressTracker::checkDistance() {
  if (!playerSpawn) co_return;
  playerSpawn = false;
  // The best distance now, to be compared 3 seconds later: from 200, a best of 220 or less counts
  // as no real headway.
  playerProgDist = Constant_Init::playerDistanceCrossed;
  co_await kv::WaitForSeconds(2);
  if (Monitor::delegateObject) Monitor::delegateObject->closeDoor();
  co_await kv::WaitForSeconds(1);
  if (!HitWayPoint::OnWay && Constant_Init::playerDistanceCrossed <= playerProgDist + 20 &&
      gameObject().name() == "PlayerCar" && !Crashed() && recovery && recovery->canRespawn()) {
    recovery->RequestRespawn();  // the put-back opens the doors again when it is done
    // Keeps playerSpawn false for 6 more seconds, so no second put-back is asked for meanwhile.
    co_await kv::WaitForSeconds(6);
  } else if (Monitor::delegateObject && Constant_Init::gameState == GameState::kRacing) {
    // Back on course in time: no put-back, so nothing else would open the doors.
    Monitor::delegateObject->openDoor();
  }
  playerSpawn = true;
}

KV_REGISTER_COMPONENT(WaypointProgressTracker)

// ---------------------------------------------------------------- HitWayPoint

void HitWayPoint::OnTriggerStay(kv::Collider& other) {
  // Set again on each contact report, so a pending LeaveLater from one wall is overridden while
  // the rider still touches another.
  if (other.gameObject().CompareTag("WayPointWall") && Constant_Init::gameState == GameState::kRacing) OnWay = true;
}

void HitWayPoint::OnTriggerExit(kv::Collider& other) {
  if (other.gameObject().CompareTag("WayPointWall") && Constant_Init::gameState == GameState::kRacing)
    StartCoroutine(LeaveLater());
}

// The second's delay bridges the gap between one wall and the next.
kv::Routine HitWayPoint::LeaveLater() {
  co_await kv::WaitForSeconds(1);
  OnWay = false;
}

KV_REGISTER_COMPONENT(HitWayPoint)

// ---------------------------------------------------------------- WaypintIns

void WaypintIns::Reflect(kv::Fields<WaypintIns>& f) {
  f.Add("waypoint", &WaypintIns::waypoint)
      .Add("waypointParent", &WaypintIns::waypointParent)
      .Add("delayTime", &WaypintIns::delayTime)
      .Add("count", &WaypintIns::count).Range(0, 10000)
      .Add("flag", &WaypintIns::flag);
}

// 7 gives "Waypoint_007". Outside 1 to 999 the result is empty, and Update then leaves the copy's
// own name.
std::string WaypintIns::NameFor(int n) {
  if (n < 1 || n > 999) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "Waypoint_%03d", n);
  return buf;
}

void WaypintIns::Update() {
  if (!flag) return;
  flag = false;
  kv::GameObject* copy = world().Instantiate(waypoint, transform().position(), kv::Quat(1, 0, 0, 0));
  if (copy) {
    if (std::string name = NameFor(count); !name.empty()) copy->SetName(name);
    if (waypointParent) copy->transform().SetParent(waypointParent, true);
  }
  // Counts attempts, so a number is used up even when no copy was made.
  ++count;
  StartCoroutine(Rearm());
}

// Until delayTime has passed the flag stays false and Update does nothing.
kv::Routine WaypintIns::Rearm() {
  co_await kv::WaitForSeconds(delayTime);
  flag = true;
}

KV_REGISTER_COMPONENT(WaypintIns)

}  // namespace kelvane
