// Every rider's progress along the route. Once per frame the tracker
// measures how far its rider has come, publishes it in the shared race
// state, runs the steering target ahead along a second route and eases the
// bike's roll back upright. On the player's bike it also spots riding the
// wrong way: it blinks the warning and, if the player does not recover,
// asks for the player to be put back on the route.
#pragma once

#include <string>

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"
#include "game/vehicles/kit/waypoint_circuit.h"

namespace kv {
class Text;
class Transform;
class GameObject;
}  // namespace kv

namespace kelvane {

class PlayerRecovery;

// Rider index from the object's name: -1 for "PlayerCar", 0..7 for
// "ComputerCar-1".."ComputerCar-8", 0 for any other name.
struct UtilsClass {
  static int GetCarIndex(const std::string& name);
};

enum class ProgressStyle { SmoothAlongRoute = 0, PointToPoint = 1 };

class WaypointProgressTracker : public kv::Component {
  KV_COMPONENT(WaypointProgressTracker)
 public:
  WaypointCircuit* circuit = nullptr;   // measures progress
  WaypointCircuit* circuit1 = nullptr;  // carries the steering target
  float lookAheadForTargetOffset = 5;   // world units ahead of the rider's progress
  float lookAheadForTargetFactor = 0.1f;  // extra world units per unit of speed
  float lookAheadForSpeedOffset = 10;
  float lookAheadForSpeedFactor = 0.2f;
  ProgressStyle progressStyle = ProgressStyle::SmoothAlongRoute;
  kv::Transform* target = nullptr;      // the steering target (made when not set)
  kv::Transform* cube = nullptr;        // a marker kept ahead of the player's furthest progress
  float progressDistance = 0;
  float playerProgDist2 = 0;
  float playerProgDist1 = -50;
  float playerProgDist = 0;
  float speed = 0;                      // world units per second, smoothed
  kv::Vec3 lastPosition{0};
  int32_t progressNum = 0;
  int32_t carIndex = 0;
  bool blinkWrongWay = true;
  bool playerSpawn = true;
  bool waitAtStart = false;
  kv::Text* wrongWay = nullptr;
  PlayerRecovery* recovery = nullptr;   // the player's crash handling (player only)
  RoutePoint progressPoint, progressPoint2;

  static void Reflect(kv::Fields<WaypointProgressTracker>& f);
  void Start() override;
  void Update() override;
  void Reset();

 private:
  kv::Routine AfterStart();
  kv::Routine blinkWrong();
  kv::Routine checkDistance();
  void Publish();
  bool Crashed() const;
};

// Tells the tracker whether the player's bike is inside a "WayPointWall" volume.
class HitWayPoint : public kv::Component, public HitWayPointState {
  KV_COMPONENT(HitWayPoint)
 public:
  void OnTriggerStay(kv::Collider& other) override;
  void OnTriggerExit(kv::Collider& other) override;

 private:
  kv::Routine LeaveLater();
};

// Layout tool: drops a numbered copy of `waypoint` every `delayTime`
// seconds along the path its object travels.
class WaypintIns : public kv::Component {
  KV_COMPONENT(WaypintIns)
 public:
  kv::TemplateRef waypoint;
  kv::Transform* waypointParent = nullptr;
  float delayTime = 2;  // seconds
  int32_t count = 1;
  bool flag = true;
  static void Reflect(kv::Fields<WaypintIns>& f);
  void Update() override;
  static std::string NameFor(int count);  // "Waypoint_001".."Waypoint_999", empty outside

 private:
  kv::Routine Rearm();
};

}  // namespace kelvane
