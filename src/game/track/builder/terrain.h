// The ground around a track: a height grid that lies just under the road
// near it and rolls into hills further out (rising into a rim at the edge of
// the map), drawn as flat-shaded, vertex-coloured triangles.
#pragma once

#include <vector>

#include "game/track/builder/mesh_builder.h"
#include "game/track/builder/route.h"
#include "game/track/builder/track_theme.h"
#include "game/track/track_data.h"

namespace kelvane {

struct TerrainStyle {
  float cell = 6.0f;          // metres between grid vertices
  float margin = 170.0f;      // metres of ground beyond the route's bounds
  float belowRoad = 0.3f;     // metres the ground lies under the road's lowest edge
  float flatBeyondWall = 3.0f;  // metres of level ground outside the walls before it rolls
  float blendDistance = 40.0f;  // metres over which the ground leaves the road's height
};

class Terrain {
 public:
  Terrain(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme, const TerrainStyle& style = {});

  // Ground height at (x, z), metres; the grid's edge height outside it.
  float Height(float x, float z) const;
  // Horizontal distance from a grid vertex near (x, z) to the road's centre line, metres (large far away).
  float RoadDistance(float x, float z) const;
  // Height of the water's surface, metres; very low when the theme has none.
  float waterLevel() const { return water_; }
  kv::Vec3 minCorner() const { return {minX_, 0, minZ_}; }
  kv::Vec3 maxCorner() const { return {minX_ + cell_ * static_cast<float>(nx_ - 1), 0, minZ_ + cell_ * static_cast<float>(nz_ - 1)}; }

  kv::render::MeshData BuildMesh() const;
  CollisionMesh BuildCollider() const;

 private:
  float At(int i, int j) const { return height_[static_cast<size_t>(j * nx_ + i)]; }

  const TrackTheme& theme_;
  float cell_;
  float minX_ = 0, minZ_ = 0;
  int nx_ = 0, nz_ = 0;
  float water_ = -1e9f;       // metres; ground at or below this is water
  float noiseX_ = 0, noiseZ_ = 0;  // seeded offsets into the noise field
  std::vector<float> height_;  // metres, row-major (z rows of x)
  std::vector<float> road_;    // metres to the centre line, per vertex
};

}  // namespace kelvane
