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
  float farFrom = 250.0f;       // metres from the camera where the coarser ground takes over
  float fineNearRoad = 30.0f;   // metres from the centre line within which the coarser ground keeps every cell
  float maxFlatten = 0.4f;      // metres the coarser ground may pass from the finer one's vertices; more keeps the cells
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

  // The ground in blocks of 2 x 2 cells, each block one piece (see
  // MeshData::pieces), so that both levels are cut into the same sections.
  kv::render::MeshData BuildMesh() const;
  // The same blocks with a quarter of the triangles (two a block, over its
  // corners), except near the road and where the ground bends within a block,
  // where every cell is kept; a block's edge
  // that may meet the finer level (another section, or a block kept fine)
  // hangs a skirt down to where the finer ground dips below it, so that no
  // gap shows between the two.
  MeshLevel BuildFarMesh() const;
  CollisionMesh BuildCollider() const;

 private:
  float At(int i, int j) const { return height_[static_cast<size_t>(j * nx_ + i)]; }
  kv::Vec3 Point(int i, int j) const;
  kv::Color Colour(const kv::Vec3& a, const kv::Vec3& c, const kv::Vec3& e, int i, int j, int half) const;
  // The two triangles of cell (i, j), as the finer level cuts them.
  void AddCell(MeshBuilder& b, int i, int j) const;
  int BlocksX() const { return nx_ / 2; }  // blocks of 2 x 2 cells; the last row and column take what is left
  int BlocksZ() const { return nz_ / 2; }
  // First and one-past-last vertex of block b along an axis of `n` vertices.
  static int BlockStart(int b) { return 2 * b; }
  static int BlockEnd(int b, int n) { return b + 1 == n / 2 ? n - 1 : 2 * b + 2; }
  bool KeptFine(int bi, int bj) const;

  const TrackTheme& theme_;
  float cell_;
  float farFrom_, fineNearRoad_, maxFlatten_;
  float minX_ = 0, minZ_ = 0;
  int nx_ = 0, nz_ = 0;
  float water_ = -1e9f;       // metres; ground at or below this is water
  float noiseX_ = 0, noiseZ_ = 0;  // seeded offsets into the noise field
  std::vector<float> height_;  // metres, row-major (z rows of x)
  std::vector<float> road_;    // metres to the centre line, per vertex
};

}  // namespace kelvane
