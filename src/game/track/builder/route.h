// The route of a track: a closed centripetal Catmull-Rom curve through the
// control points, resampled at an even spacing along its length, with the
// road's frame (forward, right, up with banking), width and curvature at
// every sample. Everything built along a track asks the route where it is.
//
// Frame: x right, y up, z forward. "Right" is the rider's right when riding
// the route in the direction of its points.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/track/track_data.h"
#include "platform/core/math.h"

namespace kelvane {

struct RouteSample {
  kv::Vec3 position{0};      // metres, centre of the road surface
  kv::Vec3 forward{0, 0, 1}; // unit, along the route (follows the grade)
  kv::Vec3 right{1, 0, 0};   // unit, across the surface (follows the banking)
  kv::Vec3 up{0, 1, 0};      // unit, surface normal
  float distance = 0;        // metres from control point 1
  float halfWidth = 6;       // metres, centre to asphalt edge
  float bank = 0;            // degrees, positive lowers the right edge
  float curvature = 0;       // 1/m in the ground plane, positive turning right
  float param = 0;           // control-point parameter: segment index + fraction
};

class Route {
 public:
  // `spacing`: metres between samples, about (the loop is split evenly).
  explicit Route(const std::vector<kelvane::TrackPoint>& points, float spacing = 1.5f);

  float length() const { return length_; }
  // Even samples; samples()[0] lies at control point 1 and the loop closes back onto it.
  const std::vector<RouteSample>& samples() const { return samples_; }
  float spacing() const { return spacing_; }
  // The distance d folded into [0, length).
  float Wrap(float d) const;
  // The frame at a distance (any value: it wraps), blended between samples.
  RouteSample At(float distance) const;
  // A point on the road surface: `lateral` metres to the right, `height` metres above it.
  kv::Vec3 Point(float distance, float lateral, float height = 0) const;
  // Distance along the route of a control point (0-based index).
  float PointDistance(size_t index) const { return pointDistances_.at(index); }
  // The control point (0-based) nearest a distance along the route.
  size_t NearestPoint(float distance) const;
  size_t pointCount() const { return pointDistances_.size(); }

 private:
  std::vector<RouteSample> samples_;
  std::vector<float> pointDistances_;
  float length_ = 0;
  float spacing_ = 1.5f;
};

// Nearest-centre-line lookups in the ground plane, over a grid of buckets.
class RouteIndex {
 public:
  explicit RouteIndex(const Route& route, float cellSize = 8.0f);

  struct Hit {
    float distance = 1e9f;  // metres, horizontal, point to centre line
    float along = 0;        // metres along the route of the nearest point
    float halfWidth = 0;    // metres, the road's half width there
    float height = 0;       // metres, the road's centre height there
    bool found = false;     // false when nothing lies within the search radius
  };
  // The nearest centre-line point within `radius` metres of (x, z).
  Hit Nearest(float x, float z, float radius) const;

 private:
  const Route& route_;
  float cell_;
  int nx_ = 0, nz_ = 0;
  float minX_ = 0, minZ_ = 0;
  std::vector<std::vector<int>> buckets_;  // sample segment k runs from sample k to k + 1
};

// The nearest point of segment (a, b) to p in the ground plane: fraction along it and distance.
// Inline: the terrain asks it about a million times while a track is built.
inline float SegmentDistanceXZ(const kv::Vec3& a, const kv::Vec3& b, float px, float pz, float* fraction) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  float f = len2 > 1e-12f ? ((px - a.x) * dx + (pz - a.z) * dz) / len2 : 0.0f;
  f = std::clamp(f, 0.0f, 1.0f);
  if (fraction) *fraction = f;
  const float ex = a.x + dx * f - px, ez = a.z + dz * f - pz;
  return std::sqrt(ex * ex + ez * ez);
}

}  // namespace kelvane
