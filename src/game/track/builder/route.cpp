/*
 * Turns a closed loop of control points into evenly spaced road frames, then tells where the road
 * is, by distance along it or by ground position. The constructor walks the curve in short steps
 * to measure it, resamples that walk evenly, and only then derives directions, banking and
 * curvature, which need the neighbours' finished positions. Lookups by distance fold the value
 * into the loop and blend two adjacent samples. The grid index files the segments between samples
 * by cell and holds a reference to the route, so the route must outlive it.
 */
#include "game/track/builder/route.h"

#include <algorithm>
#include <cmath>

namespace kelvane {
namespace {

using kv::Vec3;

// A point of the centripetal Catmull-Rom segment p1 -> p2 at u in [0, 1].
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
  // The square root of the chord is what makes the curve centripetal. The floor keeps the knots
  // apart when two points coincide, as the blends below divide by their differences.
  auto knot = [](const Vec3& a, const Vec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-3f); };
  const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  const float t = t1 + (t2 - t1) * u;
  const Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
  const Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
  const Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
  const Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
  const Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
  // At u = 0 this reduces to p1 and at u = 1 to p2, so consecutive segments meet at the control
  // points.
  return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

float SmoothStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

Route::Route(const std::vector<kelvane::TrackPoint>& points, float spacing) {
  const size_t n = points.size();
  std::vector<Vec3> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = Vec3(points[i].x, points[i].y, points[i].z);

  // Banking leans into the turn the control polygon makes at each point.
  std::vector<float> signedBank(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 in = p[i] - p[(i + n - 1) % n], out = p[(i + 1) % n] - p[i];
    // The sine of the angle between the two legs seen from above, positive for a right turn: from
    // +z to +x gives 1.
    const float turn = glm::cross(Vec3(in.x, 0, in.z), Vec3(out.x, 0, out.z)).y /
                       std::max(std::hypot(in.x, in.z) * std::hypot(out.x, out.z), 1e-6f);
    // Bends under about one degree count as straight and get no banking, so noise in the points
    // can't pick a side.
    const float side = std::abs(turn) < 0.02f ? 0.0f : (turn > 0 ? 1.0f : -1.0f);
    signedBank[i] = points[i].bank * side;
  }

  // Dense walk along the curve, measuring arc length.
  struct Dense {
    Vec3 pos;
    float param;
    float dist;
  };
  std::vector<Dense> dense;
  float total = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 &p0 = p[(i + n - 1) % n], &p1 = p[i], &p2 = p[(i + 1) % n], &p3 = p[(i + 2) % n];
    const int steps = std::max(8, static_cast<int>(glm::length(p2 - p1) / 0.5f));
    // u stops short of 1, because the segment's end is the next segment's first point.
    for (int s = 0; s < steps; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(steps);
      const Vec3 q = CatmullRom(p0, p1, p2, p3, u);
      if (!dense.empty()) total += glm::length(q - dense.back().pos);
      dense.push_back({q, static_cast<float>(i) + u, total});
    }
  }
  total += glm::length(dense.front().pos - dense.back().pos);
  // The closing entry repeats the first position but carries parameter n, not 0, so blending over
  // the last span keeps rising.
  dense.push_back({dense.front().pos, static_cast<float>(n), total});
  length_ = total;

  pointDistances_.resize(n);
  // Only the first step of a segment has a whole parameter. The closing entry is excluded, as its
  // n would index past the end.
  for (const Dense& d : dense)
    if (d.param == std::floor(d.param) && d.param < static_cast<float>(n))
      pointDistances_[static_cast<size_t>(d.param)] = d.dist;

  // Even resampling.
  const int count = std::max(8, static_cast<int>(std::lround(length_ / spacing)));
  // Stretches or shrinks the step so that whole steps fill the loop: 100 m at 1.5 m gives 67
  // samples, 1.4925 m apart.
  spacing_ = length_ / static_cast<float>(count);
  samples_.resize(static_cast<size_t>(count));
  // Only moves forward, since d grows with k: one pass over the dense points serves all samples.
  size_t j = 0;
  for (int k = 0; k < count; ++k) {
    const float d = spacing_ * static_cast<float>(k);
    while (j + 2 < dense.size() && dense[j + 1].dist < d) ++j;
    const float span = std::max(dense[j + 1].dist - dense[j].dist, 1e-6f);
    const float f = std::clamp((d - dense[j].dist) / span, 0.0f, 1.0f);
    RouteSample& s = samples_[static_cast<size_t>(k)];
    s.position = glm::mix(dense[j].pos, dense[j + 1].pos, f);
    s.param = dense[j].param + (dense[j + 1].param - dense[j].param) * f;
    s.distance = d;
    const size_t seg = std::min(static_cast<size_t>(s.param), n - 1);
    // Easing makes width and bank level off at the control points: a quarter of the way from 10 m
    // to 14 m wide, t is 0.156 and the half width 5.31 m.
    const float t = SmoothStep(s.param - static_cast<float>(seg));
    s.halfWidth = 0.5f * (points[seg].width + (points[(seg + 1) % n].width - points[seg].width) * t);
    s.bank = signedBank[seg] + (signedBank[(seg + 1) % n] - signedBank[seg]) * t;
  }

  // Frames and curvature from the neighbours.
  const size_t m = samples_.size();
  std::vector<Vec3> flat(m);
  for (size_t k = 0; k < m; ++k) {
    RouteSample& s = samples_[k];
    const Vec3 f = samples_[(k + 1) % m].position - samples_[(k + m - 1) % m].position;
    s.forward = glm::normalize(f);
    flat[k] = glm::normalize(Vec3(f.x, 0, f.z));
    const Vec3 flatRight = glm::normalize(glm::cross(kv::math::kUp, s.forward));
    const Vec3 flatUp = glm::cross(s.forward, flatRight);
    const float b = glm::radians(s.bank);
    // Positive bank tips the right vector downwards: at 10 degrees on a level road the surface
    // drops about 0.17 m per metre to the right.
    s.right = flatRight * std::cos(b) - flatUp * std::sin(b);
    s.up = glm::cross(s.forward, s.right);
  }
  // A second pass, because the flat heading of the next sample must already be there.
  for (size_t k = 0; k < m; ++k) {
    const Vec3& a = flat[(k + m - 1) % m];
    const Vec3& b = flat[(k + 1) % m];
    const float angle = std::atan2(glm::cross(a, b).y, glm::dot(a, b));
    // The headings compared lie two steps apart: 0.1 rad over 2 x 1.5 m is 0.033 per metre, a
    // radius of 30 m.
    samples_[k].curvature = angle / (2 * spacing_);
  }
}

float Route::Wrap(float d) const {
  float w = std::fmod(d, length_);
  if (w < 0) w += length_;
  // A tiny negative d plus the length can round to the length itself, which must not be returned.
  return w >= length_ ? 0.0f : w;
}

RouteSample Route::At(float distance) const {
  const float d = Wrap(distance);
  const size_t m = samples_.size();
  // The division can round up to m just before the end of the loop, hence the limit.
  const size_t k = std::min(static_cast<size_t>(d / spacing_), m - 1);
  const float f = std::clamp((d - samples_[k].distance) / spacing_, 0.0f, 1.0f);
  const RouteSample& a = samples_[k];
  const RouteSample& b = samples_[(k + 1) % m];
  RouteSample s = a;
  s.position = glm::mix(a.position, b.position, f);
  s.forward = glm::normalize(glm::mix(a.forward, b.forward, f));
  s.right = glm::normalize(glm::mix(a.right, b.right, f));
  // Blending leaves right slightly off square to forward. Removing the forward part restores that,
  // so the cross product below is a unit vector.
  s.right = glm::normalize(s.right - s.forward * glm::dot(s.right, s.forward));
  s.up = glm::cross(s.forward, s.right);
  s.distance = d;
  s.halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * f;
  s.bank = a.bank + (b.bank - a.bank) * f;
  s.curvature = a.curvature + (b.curvature - a.curvature) * f;
  // After the last sample comes sample 0, whose parameter is 0. The point count stands in for it,
  // or the parameter would run backwards there.
  const float bp = k + 1 == m ? static_cast<float>(pointDistances_.size()) : b.param;
  s.param = a.param + (bp - a.param) * f;
  return s;
}

Vec3 Route::Point(float distance, float lateral, float height) const {
  const RouteSample s = At(distance);
  return s.position + s.right * lateral + s.up * height;
}

size_t Route::NearestPoint(float distance) const {
  const float d = Wrap(distance);
  size_t best = 0;
  float bestGap = 1e30f;
  for (size_t i = 0; i < pointDistances_.size(); ++i) {
    const float raw = std::abs(pointDistances_[i] - d);
    // The shorter way round the loop: on 1000 m, a point at 10 is 20 m from distance 990, not 980.
    const float gap = std::min(raw, length_ - raw);
    if (gap < bestGap) bestGap = gap, best = i;
  }
  return best;
}

// ---------------------------------------------------------------- RouteIndex

RouteIndex::RouteIndex(const Route& route, float cellSize) : route_(route), cell_(cellSize) {
  const auto& s = route.samples();
  float maxX = -1e30f, maxZ = -1e30f;
  minX_ = minZ_ = 1e30f;
  for (const RouteSample& r : s) {
    minX_ = std::min(minX_, r.position.x), maxX = std::max(maxX, r.position.x);
    minZ_ = std::min(minZ_, r.position.z), maxZ = std::max(maxZ, r.position.z);
  }
  // A margin of one cell keeps the offsets below positive, so the integer casts round down.
  minX_ -= cell_, minZ_ -= cell_;
  nx_ = static_cast<int>((maxX + cell_ - minX_) / cell_) + 1;
  nz_ = static_cast<int>((maxZ + cell_ - minZ_) / cell_) + 1;
  buckets_.resize(static_cast<size_t>(nx_) * static_cast<size_t>(nz_));
  for (size_t k = 0; k < s.size(); ++k) {
    const Vec3& a = s[k].position;
    const Vec3& b = s[(k + 1) % s.size()].position;
    // A segment goes into all cells its bounding rectangle touches, so some list it without being
    // crossed, but no crossed cell lacks it.
    const int x0 = static_cast<int>((std::min(a.x, b.x) - minX_) / cell_);
    const int x1 = static_cast<int>((std::max(a.x, b.x) - minX_) / cell_);
    const int z0 = static_cast<int>((std::min(a.z, b.z) - minZ_) / cell_);
    const int z1 = static_cast<int>((std::max(a.z, b.z) - minZ_) / cell_);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) buckets_[static_cast<size_t>(z * nx_ + x)].push_back(static_cast<int>(k));
  }
}

RouteIndex::Hit RouteIndex::Nearest(float x, float z, float radius) const {
  Hit hit;
  const auto& s = route_.samples();
  // Floor, not a plain cast, as a query outside the grid gives negative offsets. Entirely outside,
  // the range is empty and nothing is found.
  const int x0 = std::max(0, static_cast<int>(std::floor((x - radius - minX_) / cell_)));
  const int x1 = std::min(nx_ - 1, static_cast<int>(std::floor((x + radius - minX_) / cell_)));
  const int z0 = std::max(0, static_cast<int>(std::floor((z - radius - minZ_) / cell_)));
  const int z1 = std::min(nz_ - 1, static_cast<int>(std::floor((z + radius - minZ_) / cell_)));
  int best = -1;
  float bestFraction = 0;
  for (int cz = z0; cz <= z1; ++cz)
    for (int cx = x0; cx <= x1; ++cx)
      for (int k : buckets_[static_cast<size_t>(cz * nx_ + cx)]) {
        float f = 0;
        const float d = SegmentDistanceXZ(s[static_cast<size_t>(k)].position,
                                          s[(static_cast<size_t>(k) + 1) % s.size()].position, x, z, &f);
        // A segment listed in several cells is measured again, harmlessly, since only a strictly
        // smaller distance replaces the best.
        if (d < hit.distance) hit.distance = d, best = k, bestFraction = f;
      }
  // Cells reach beyond the search circle, so the best candidate may still be too far. A fresh Hit
  // drops its distance.
  if (best < 0 || hit.distance > radius) return Hit{};
  const RouteSample& a = s[static_cast<size_t>(best)];
  const RouteSample& b = s[(static_cast<size_t>(best) + 1) % s.size()];
  hit.found = true;
  // Wrapped because the end of the last segment is the start of the loop.
  hit.along = route_.Wrap(a.distance + route_.spacing() * bestFraction);
  hit.halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * bestFraction;
  hit.height = a.position.y + (b.position.y - a.position.y) * bestFraction;
  return hit;
}

}  // namespace kelvane
