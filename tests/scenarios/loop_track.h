// A full-size closed test loop for benchmarks and scenario tests: a wobbly
// 1.5 km road 12 m wide with gentle hills and low walls, as triangle meshes.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/math.h"

namespace kvscenario {

using kv::Quat;
using kv::Vec3;

constexpr float kRoadWidth = 12.0f;  // in metres
constexpr float kWallHeight = 1.5f;  // in metres
constexpr float kSpacing = 1.0f;     // centreline sample spacing, in metres
constexpr int kRoadStrips = 6;       // quads across the road

struct Track {
  std::vector<Vec3> centre;  // evenly spaced, closed
  std::vector<Vec3> right;   // unit, flat
  std::vector<Vec3> roadVertices, wallVertices;
  std::vector<uint32_t> roadIndices, wallIndices;
};

// A wobbly loop with gentle hills, resampled to even spacing.
inline Track BuildTrack() {
  constexpr float pi = std::numbers::pi_v<float>;
  std::vector<Vec3> dense;
  for (int i = 0; i < 20000; ++i) {
    const float t = 2.0f * pi * static_cast<float>(i) / 20000.0f;
    const float r = 227.0f * (1.0f + 0.12f * std::sin(3.0f * t) + 0.06f * std::cos(5.0f * t));
    dense.emplace_back(r * std::cos(t), 3.0f * std::sin(2.0f * t) + 1.5f * std::sin(7.0f * t), r * std::sin(t));
  }
  Track track;
  float carried = 0.0f;
  track.centre.push_back(dense[0]);
  for (size_t i = 1; i <= dense.size(); ++i) {
    const Vec3 a = dense[i - 1], b = dense[i % dense.size()];
    const float seg = glm::length(b - a);
    float at = 0.0f;
    while (carried + seg - at >= kSpacing) {
      at += kSpacing - carried;
      carried = 0.0f;
      track.centre.push_back(a + (b - a) * (at / seg));
    }
    carried += seg - at;
  }
  track.centre.pop_back();  // the last sample sits on the first
  const size_t n = track.centre.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec3 d = track.centre[(i + 1) % n] - track.centre[(i + n - 1) % n];
    track.right.push_back(glm::normalize(glm::cross(kv::math::kUp, Vec3(d.x, 0, d.z))) * -1.0f);
  }
  const uint32_t across = kRoadStrips + 1;
  for (size_t i = 0; i < n; ++i) {
    for (uint32_t k = 0; k < across; ++k) {
      const float s = (static_cast<float>(k) / kRoadStrips - 0.5f) * kRoadWidth;
      track.roadVertices.push_back(track.centre[i] + track.right[i] * s);
    }
    for (float side : {-0.5f, 0.5f}) {
      for (float h : {0.0f, 0.5f * kWallHeight, kWallHeight}) {
        track.wallVertices.push_back(track.centre[i] + track.right[i] * (side * kRoadWidth) + Vec3(0, h, 0));
      }
    }
  }
  auto quad = [](std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    out.insert(out.end(), {a, c, b, b, c, d});
  };
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % static_cast<uint32_t>(n);
    for (uint32_t k = 0; k < kRoadStrips; ++k) {
      quad(track.roadIndices, i * across + k, i * across + k + 1, j * across + k, j * across + k + 1);
    }
    for (uint32_t base : {0u, 1u, 3u, 4u})
      quad(track.wallIndices, i * 6 + base, i * 6 + base + 1, j * 6 + base, j * 6 + base + 1);
  }
  return track;
}

inline Quat Heading(const Track& track, size_t i) {
  return kv::math::LookRotation(glm::normalize(track.centre[(i + 1) % track.centre.size()] - track.centre[i]));
}

}  // namespace kvscenario
