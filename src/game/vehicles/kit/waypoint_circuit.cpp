/*
 * Turns a set of waypoint transforms into a closed loop that can be sampled by distance.
 * CachePositionsAndDistances copies the positions and sums the leg lengths; GetRoutePoint works
 * from those copies alone, so a waypoint that moves later changes nothing until the cache is
 * rebuilt. Awake and Start both rebuild it, and Start then publishes the distance to the finish
 * waypoint.
 */
#include "game/vehicles/kit/waypoint_circuit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace kelvane {
namespace {

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve between them.
kv::Vec3 CatmullRom(const kv::Vec3& p0, const kv::Vec3& p1, const kv::Vec3& p2, const kv::Vec3& p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// Derivative of CatmullRom by t. Its length varies along the leg, so the caller normalizes it.
kv::Vec3 CatmullRomSlope(const kv::Vec3& p0, const kv::Vec3& p1, const kv::Vec3& p2, const kv::Vec3& p3, float t) {
  return 0.5f * ((p2 - p0) + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (2.0f * t) +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * (3.0f * t * t));
}

}  // namespace

void WaypointCircuit::Reflect(kv::Fields<WaypointCircuit>& f) {
  f.Add("waypoints", &WaypointCircuit::waypoints);
  f.Add("smoothRoute", &WaypointCircuit::smoothRoute);
}

void WaypointCircuit::Awake() { CachePositionsAndDistances(); }

void WaypointCircuit::Start() {
  CachePositionsAndDistances();
  const int last = static_cast<int>(distances_.size()) - 1;
  int finish = MonitorState::levelFinishedPointNum;
  if (last < 0) {
    kv::Log("WaypointCircuit on " + gameObject().path() + " has no waypoints: the lap length is 0");
    Constant_Init::TotalTrackLength = 0;
    return;
  }
  // The index may equal the number of waypoints, because distances_ has one more entry for the
  // closed loop: with 4 waypoints, 4 means a full lap.
  if (finish < 0 || finish > last) {
    const int clamped = std::clamp(finish, 0, last);
    kv::Log("WaypointCircuit on " + gameObject().path() + ": finish waypoint " + std::to_string(finish) +
            " is outside 0.." + std::to_string(last) + ", using " + std::to_string(clamped));
    finish = clamped;
  }
  Constant_Init::TotalTrackLength = distances_[static_cast<size_t>(finish)];
}

// Null entries are skipped, so indices count the remaining waypoints.
void WaypointCircuit::CachePositionsAndDistances() {
  route_.clear();
  if (!waypoints.empty()) {
    for (kv::Transform* t : waypoints)
      if (t) route_.push_back(t);
  } else {
    route_ = transform().children();
  }
  points_.clear();
  distances_.clear();
  for (const kv::Transform* t : route_) points_.push_back(t->position());
  if (points_.empty()) return;
  float total = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    distances_.push_back(total);
    // The modulo joins the last waypoint to the first. A square of side 10 gives distances 0, 10,
    // 20, 30, 40.
    total += glm::length(points_[(i + 1) % points_.size()] - points_[i]);
  }
  distances_.push_back(total);
}

// Needs at least one cached point; GetRoutePoint returns early below two.
kv::Vec3 WaypointCircuit::Point(int index) const {
  const int n = static_cast<int>(points_.size());
  // The legs' neighbours are at most one lap off: no division for them.
  if (index < 0 && index >= -n) index += n;
  else if (index >= n && index < 2 * n) index -= n;
  else if (index < 0 || index >= n) index = ((index % n) + n) % n;
  return points_[static_cast<size_t>(index)];
}

RoutePoint WaypointCircuit::GetRoutePoint(float dist) const {
  RoutePoint out;
  if (points_.empty()) return out;
  out.position = points_.front();
  const float length = Length();
  if (points_.size() < 2 || length <= 0) return out;
  if (!(dist >= 0 && dist < length)) dist = std::fmod(dist, length);  // fmod keeps a distance already on the lap
  // fmod keeps the sign: on a loop of 40, -45 becomes -5, then 35.
  if (dist < 0) dist += length;
  // The leg holding `dist`: distances_[leg] <= dist < distances_[leg + 1],
  // tried at the last leg and the one after it before it is searched for.
  int leg = -1;
  for (size_t h = legHint_; h < legHint_ + 2 && h + 1 < distances_.size(); ++h)
    if (distances_[h] <= dist && dist < distances_[h + 1]) {
      leg = static_cast<int>(h);
      break;
    }
  if (leg < 0) {
    const auto after = std::upper_bound(distances_.begin(), distances_.end(), dist);
    // Adding the length to a tiny negative distance can round to the length itself; the clamp then
    // picks the last leg.
    leg = std::clamp(static_cast<int>(after - distances_.begin()) - 1, 0, static_cast<int>(points_.size()) - 1);
  }
  // The hint only saves a search: a stale one fails the range test above.
  legHint_ = static_cast<size_t>(leg);
  const float legLength = distances_[static_cast<size_t>(leg) + 1] - distances_[static_cast<size_t>(leg)];
  const float t = legLength > 0 ? (dist - distances_[static_cast<size_t>(leg)]) / legLength : 0.0f;
  const kv::Vec3 p0 = Point(leg - 1), p1 = Point(leg), p2 = Point(leg + 1), p3 = Point(leg + 2);
  kv::Vec3 slope;
  if (smoothRoute) {
    out.position = CatmullRom(p0, p1, p2, p3, t);
    slope = CatmullRomSlope(p0, p1, p2, p3, t);
  } else {
    out.position = kv::math::Lerp(p1, p2, t);
    slope = p2 - p1;
  }
  // On a two-waypoint route p0 equals p2, so the curve's slope is zero at t = 0; the straight leg
  // then gives the direction.
  if (glm::length(slope) < 1e-6f) slope = p2 - p1;
  if (glm::length(slope) > 1e-6f) out.direction = glm::normalize(slope);
  return out;
}

KV_REGISTER_COMPONENT(WaypointCircuit)

}  // namespace kelvane
