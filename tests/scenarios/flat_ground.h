// A flat square grid at height 0 for test grounds: 2 x half metres a side,
// cells x cells quads, wound counter-clockwise seen from above.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace kvscenario {

struct GridMesh {
  std::vector<kv::Vec3> positions;  // metres
  std::vector<uint32_t> indices;
};

inline GridMesh FlatGrid(float half, int cells) {
  GridMesh m;
  const float step = 2.0f * half / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) m.positions.emplace_back(-half + step * i, 0.0f, -half + step * j);
  const uint32_t row = static_cast<uint32_t>(cells) + 1;
  for (uint32_t j = 0; j < static_cast<uint32_t>(cells); ++j)
    for (uint32_t i = 0; i < static_cast<uint32_t>(cells); ++i) {
      const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

}  // namespace kvscenario
