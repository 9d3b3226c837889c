// A closed route through the scene's waypoints, smoothed between them
// (Catmull-Rom through every waypoint). Distances along it are counted from
// the first waypoint over the straight legs between waypoints, and wrap
// round the loop in both directions.
//
// On start it sets Constant_Init::TotalTrackLength to the distance at the
// finish waypoint (MonitorState::levelFinishedPointNum).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kv {
class Transform;
}

namespace kelvane {

struct RoutePoint {
  kv::Vec3 position{0};         // world position on the route, in world units
  kv::Vec3 direction{0, 0, 1};  // unit direction of travel there
};

class WaypointCircuit : public kv::Component {
  KV_COMPONENT(WaypointCircuit)
 public:
  std::vector<kv::Transform*> waypoints;  // the route in order; empty: the children of this object
  bool smoothRoute = true;                // Catmull-Rom between waypoints; false: straight legs

  static void Reflect(kv::Fields<WaypointCircuit>& f);
  void Awake() override;
  void Start() override;

  // Reads the waypoints' positions again and recomputes the distances.
  void CachePositionsAndDistances();

  // The point `dist` world units along the route from the first waypoint.
  RoutePoint GetRoutePoint(float dist) const;
  kv::Vec3 GetRoutePosition(float dist) const { return GetRoutePoint(dist).position; }
  // World units round the whole loop.
  float Length() const { return distances_.empty() ? 0.0f : distances_.back(); }
  const std::vector<kv::Transform*>& Waypoints() const { return route_; }
  // Cached positions, one per waypoint.
  const std::vector<kv::Vec3>& points() const { return points_; }
  // Distance from the first waypoint to each waypoint, and last the whole loop (points + 1 entries).
  const std::vector<float>& distances() const { return distances_; }

 private:
  kv::Vec3 Point(int index) const;  // cached position, index wrapped round the loop
  std::vector<kv::Transform*> route_;
  std::vector<kv::Vec3> points_;
  std::vector<float> distances_;
  mutable size_t legHint_ = 0;  // the leg of the last route point asked for: the next is mostly on it or the next
};

}  // namespace kelvane
