/*
 * Shapes the ground around a road as a grid of heights and turns that grid into meshes for drawing
 * and for collision. The constructor does all the shaping: it sizes the grid, records each
 * vertex's distance to the road, and fades from the road's own level into hills, rim and water.
 * The other methods only read the result. The full mesh and the collider split each cell along the
 * same diagonal, so what is driven on is what is drawn close up. The far mesh merges blocks of
 * cells where the stored distances and heights allow it.
 */
#include "game/track/builder/terrain.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/mesh_sections.h"

namespace kelvane {
namespace {

// The two edges must differ, as their difference is the divisor.
float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A cheap hash of a grid cell to [0, 1), for per-triangle shade jitter.
float CellHash(int i, int j, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^ seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Keeps 24 bits, which a float holds exactly, so the largest result stays just below 1.
  return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

}  // namespace

// The route needs at least one sample, because the mean height divides by their number.
Terrain::Terrain(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme, const TerrainStyle& st)
    : theme_(theme), cell_(st.cell), farFrom_(st.farFrom), fineNearRoad_(st.fineNearRoad), maxFlatten_(st.maxFlatten) {
  const auto& s = route.samples();
  float maxX = -1e30f, maxZ = -1e30f, minY = 1e30f, sumY = 0;
  minX_ = minZ_ = 1e30f;
  for (const RouteSample& r : s) {
    minX_ = std::min(minX_, r.position.x), maxX = std::max(maxX, r.position.x);
    minZ_ = std::min(minZ_, r.position.z), maxZ = std::max(maxZ, r.position.z);
    minY = std::min(minY, r.position.y);
    sumY += r.position.y;
  }
  const float meanY = sumY / static_cast<float>(s.size());
  // Snaps the origin down to a multiple of the cell size. With 4 m cells, a 100 m margin and a
  // road from x = 13, -87 becomes -88.
  minX_ = std::floor((minX_ - st.margin) / cell_) * cell_;
  minZ_ = std::floor((minZ_ - st.margin) / cell_) * cell_;
  // Counts vertices, one more than cells. If in that example the road ends at x = 13 too, 201 / 4
  // rounds up to 51 cells and 52 vertices.
  nx_ = static_cast<int>(std::ceil((maxX + st.margin - minX_) / cell_)) + 1;
  nz_ = static_cast<int>(std::ceil((maxZ + st.margin - minZ_) / cell_)) + 1;
  const size_t count = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
  // The water line is relative to the lowest point of the road. A theme value of -1e8 or less
  // leaves water_ as it was initialised.
  if (theme.waterLine > -1e8f) water_ = minY + theme.waterLine;
  noiseX_ = static_cast<float>(data.seed % 997u) * 13.37f;
  noiseZ_ = static_cast<float>((data.seed / 997u) % 991u) * 7.77f;

  // Near field: the nearest road point's base height. Far field: a smooth
  // weighted average of the road's heights, fading to the mean.
  road_.assign(count, 1e9f);
  // A vertex that no road segment reaches keeps these values and the 1e9 in road_, so its blend
  // below is 1 and its far height is the mean.
  std::vector<float> base(count, meanY), halfW(count, 6.0f), wSum(count, 0.0f), ySum(count, 0.0f);
  const float nearR = st.blendDistance + 30.0f, farR = 110.0f;
  const size_t m = s.size();
  // The wide average takes a segment about every 8 m, since each one visits all vertices within
  // 110 m. At a spacing of 2 m that is every fourth; the minimum of 1 keeps the modulo below
  // valid.
  const size_t farStep = std::max<size_t>(1, static_cast<size_t>(8.0f / route.spacing()));
  for (size_t k = 0; k < m; ++k) {
    const RouteSample& a = s[k];
    // Wraps round, so the last sample joins the first and the road is treated as a closed loop.
    const RouteSample& b = s[(k + 1) % m];
    const bool far = k % farStep == 0;
    const float reach = far ? farR : nearR;
    const int i0 = std::max(0, static_cast<int>((std::min(a.position.x, b.position.x) - reach - minX_) / cell_));
    const int i1 = std::min(nx_ - 1, static_cast<int>((std::max(a.position.x, b.position.x) + reach - minX_) / cell_) + 1);
    const int j0 = std::max(0, static_cast<int>((std::min(a.position.z, b.position.z) - reach - minZ_) / cell_));
    const int j1 = std::min(nz_ - 1, static_cast<int>((std::max(a.position.z, b.position.z) + reach - minZ_) / cell_) + 1);
    // How far the low side of a banked road sinks below its centre line, plus the set clearance,
    // so that the ground stays under the asphalt. With a half width of 6, a shoulder of 1 and a
    // bank of 10 degrees the first part is 0.174 * 8 = 1.39 m.
    const float drop = std::abs(std::sin(glm::radians(a.bank))) * (a.halfWidth + data.shoulder + 1) + st.belowRoad;
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const size_t v = static_cast<size_t>(j * nx_ + i);
        float f = 0;
        const float x = minX_ + cell_ * static_cast<float>(i), z = minZ_ + cell_ * static_cast<float>(j);
        const float d = SegmentDistanceXZ(a.position, b.position, x, z, &f);
        const float y = a.position.y + (b.position.y - a.position.y) * f;
        // The nearest segment sets the base height, the earlier one on a tie. Where two stretches
        // of road run close together, each vertex follows the closer.
        if (d < road_[v]) {
          road_[v] = d;
          base[v] = y - drop;
          halfW[v] = a.halfWidth + data.shoulder + 0.6f;
        }
        if (far && d < farR) {
          const float w = (1 - d / farR) * (1 - d / farR);
          wSum[v] += w;
          ySum[v] += w * y;
        }
      }
  }

  height_.resize(count);
  for (int j = 0; j < nz_; ++j)
    for (int i = 0; i < nx_; ++i) {
      const size_t v = static_cast<size_t>(j * nx_ + i);
      const float x = minX_ + cell_ * static_cast<float>(i), z = minZ_ + cell_ * static_cast<float>(j);
      const float d = road_[v];
      // The 0.05 of mean height keeps the divisor above zero and draws thinly covered ground
      // towards the mean: a weight of 0.05 at 20 m with a mean of 10 m gives 15 m.
      const float farY = (ySum[v] + 0.05f * meanY) / (wSum[v] + 0.05f);
      const float n = 2 * kv::math::PerlinNoise(x * 0.011f + noiseX_, z * 0.011f + noiseZ_) - 1;
      const float n2 = 2 * kv::math::PerlinNoise(x * 0.035f + noiseZ_, z * 0.035f + noiseX_) - 1;
      const float roll = theme.hills * (n * (1.5f + 7 * SmoothStep(20, 150, d)) + n2 * 0.8f);
      const float rim = theme.rim * SmoothStep(theme.rim < 0 ? 50.0f : 100.0f, theme.rim < 0 ? 160.0f : 260.0f, d);
      const float edge = halfW[v] + st.flatBeyondWall;
      // Up to the edge the blend is 0 and the ground keeps the road's base height; past the blend
      // distance it is 1 and only the far height with its hills and rim counts.
      const float blend = SmoothStep(edge, edge + st.blendDistance, d);
      float h = base[v] + (farY + roll + rim - base[v]) * blend;
      // Lifts low ground to the water level, which makes the flat sheet that Colour paints as
      // water. The strip by the road is left out, as raising it could push it up through the
      // asphalt.
      if (d > edge) h = std::max(h, water_);
      height_[v] = h;
    }
}

// Points outside the grid get the height at its border. Stopping 0.001 short of the last vertex
// keeps i + 1 and j + 1 inside the grid. The result is bilinear, so inside a cell it can differ
// slightly from the flat triangles of the meshes.
float Terrain::Height(float x, float z) const {
  const float fx = std::clamp((x - minX_) / cell_, 0.0f, static_cast<float>(nx_ - 1) - 1e-3f);
  const float fz = std::clamp((z - minZ_) / cell_, 0.0f, static_cast<float>(nz_ - 1) - 1e-3f);
  const int i = static_cast<int>(fx), j = static_cast<int>(fz);
  const float u = fx - static_cast<float>(i), w = fz - static_cast<float>(j);
  const float a = At(i, j) + (At(i + 1, j) - At(i, j)) * u;
  const float b = At(i, j + 1) + (At(i + 1, j + 1) - At(i, j + 1)) * u;
  return a + (b - a) * w;
}

// Gives the value of the nearest vertex without interpolation, measured from the road's centre
// line; it is 1e9 where no segment reached.
float Terrain::RoadDistance(float x, float z) const {
  const int i = std::clamp(static_cast<int>(std::lround((x - minX_) / cell_)), 0, nx_ - 1);
  const int j = std::clamp(static_cast<int>(std::lround((z - minZ_) / cell_)), 0, nz_ - 1);
  return road_[static_cast<size_t>(j * nx_ + i)];
}

kv::Vec3 Terrain::Point(int i, int j) const {
  return kv::Vec3(minX_ + cell_ * static_cast<float>(i), At(i, j), minZ_ + cell_ * static_cast<float>(j));
}

kv::Color Terrain::Colour(const kv::Vec3& a, const kv::Vec3& c, const kv::Vec3& e, int i, int j, int half) const {
  const kv::Vec3 mid = (a + c + e) / 3.0f;
  kv::Color base = theme_.ground;
  // The highest corner has to be at the water level too, so a triangle that climbs out of the
  // water is coloured as ground.
  if (mid.y <= water_ + 0.05f && std::max({a.y, c.y, e.y}) <= water_ + 0.05f) return theme_.low;
  const float patch = kv::math::PerlinNoise(mid.x * 0.025f + noiseZ_, mid.z * 0.025f - noiseX_);
  if (patch > 0.6f) base = theme_.groundAlt;
  const float slope = glm::normalize(glm::cross(c - a, e - a)).y;
  // Doubling i and adding the half gives the two triangles of a cell different hashes. The factor
  // runs from 0.95 to just under 1.03.
  const float jitter = 0.95f + 0.08f * CellHash(i * 2 + half, j, 7u);
  return Shade(base, jitter * (0.9f + 0.1f * std::abs(slope)));
}

// The diagonal alternates like a chessboard. BuildCollider must split by the same parity, or the
// drawn and the solid ground would part between vertices. The corner order makes the triangles
// face up.
void Terrain::AddCell(MeshBuilder& b, int i, int j) const {
  const kv::Vec3 p00 = Point(i, j), p01 = Point(i, j + 1), p11 = Point(i + 1, j + 1), p10 = Point(i + 1, j);
  if ((i + j) % 2 == 0) {
    b.Tri(p00, p01, p11, Colour(p00, p01, p11, i, j, 0));
    b.Tri(p00, p11, p10, Colour(p00, p11, p10, i, j, 1));
  } else {
    b.Tri(p00, p01, p10, Colour(p00, p01, p10, i, j, 0));
    b.Tri(p01, p11, p10, Colour(p01, p11, p10, i, j, 1));
  }
}

bool Terrain::KeptFine(int bi, int bj) const {
  const int i0 = BlockStart(bi), i1 = BlockEnd(bi, nx_), j0 = BlockStart(bj), j1 = BlockEnd(bj, nz_);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      if (road_[static_cast<size_t>(j * nx_ + i)] < fineNearRoad_) return true;
  // A block cut short at the grid's border lacks a middle vertex to test, so only the road's
  // nearness can keep it fine.
  if (i1 - i0 < 2 || j1 - j0 < 2) return false;
  // Ground that bends within the block (a ridge, the foot of a slope) keeps
  // its cells: two triangles over the corners would flatten it.
  const int im = i0 + 1, jm = j0 + 1;
  const float diagonal = (bi + bj) % 2 == 0 ? 0.5f * (At(i0, j0) + At(i1, j1)) : 0.5f * (At(i0, j1) + At(i1, j0));
  // The largest height change that merging would cause at the four edge middles and the centre. An
  // edge from 10 m to 12 m with its middle at 11.6 m counts as 0.6 m. The diagonal above has to
  // match the split in BuildFarMesh.
  const float error = std::max({std::abs(At(im, j0) - 0.5f * (At(i0, j0) + At(i1, j0))),
                                std::abs(At(im, j1) - 0.5f * (At(i0, j1) + At(i1, j1))),
                                std::abs(At(i0, jm) - 0.5f * (At(i0, j0) + At(i0, j1))),
                                std::abs(At(i1, jm) - 0.5f * (At(i1, j0) + At(i1, j1))), std::abs(At(im, jm) - diagonal)});
  return error > maxFlatten_;
}

kv::render::MeshData Terrain::BuildMesh() const {
  kv::render::MeshData out;
  MeshBuilder b(out);
  b.Reserve(static_cast<size_t>(nx_ - 1) * static_cast<size_t>(nz_ - 1) * 6);
  out.pieces.reserve(static_cast<size_t>(BlocksX()) * static_cast<size_t>(BlocksZ()));
  for (int bj = 0; bj < BlocksZ(); ++bj)
    for (int bi = 0; bi < BlocksX(); ++bi) {
      const int i0 = BlockStart(bi), i1 = BlockEnd(bi, nx_), j0 = BlockStart(bj), j1 = BlockEnd(bj, nz_);
      // Pushed before the block's triangles, because it records where their indices begin.
      // BuildFarMesh goes through the blocks in the same order, so the pieces of both levels
      // correspond.
      out.pieces.push_back({static_cast<uint32_t>(out.indices.size()), (Point(i0, j0) + Point(i1, j1)) * 0.5f});
      for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) AddCell(b, i, j);
    }
  return out;
}

MeshLevel Terrain::BuildFarMesh() const {
  MeshLevel level;
  level.from = farFrom_;
  kv::render::MeshData& out = level.mesh;
  MeshBuilder b(out);
  const int bx = BlocksX(), bz = BlocksZ();
  // Worked out for the whole grid first, since the skirts ask about neighbours that come later in
  // the loop.
  std::vector<char> fine(static_cast<size_t>(bx) * static_cast<size_t>(bz));
  for (int bj = 0; bj < bz; ++bj)
    for (int bi = 0; bi < bx; ++bi) fine[static_cast<size_t>(bj * bx + bi)] = KeptFine(bi, bj);
  // The square of the ground a block's triangles are drawn with.
  auto square = [&](int bi, int bj) {
    // Rounds with floor and not by a cast, so that the squares on either side of zero stay
    // distinct.
    const kv::Vec3 c = (Point(BlockStart(bi), BlockStart(bj)) + Point(BlockEnd(bi, nx_), BlockEnd(bj, nz_))) * 0.5f;
    return std::pair{static_cast<int>(std::floor(c.x / kv::render::kSectionSize)),
                     static_cast<int>(std::floor(c.z / kv::render::kSectionSize))};
  };
  for (int bj = 0; bj < bz; ++bj)
    for (int bi = 0; bi < bx; ++bi) {
      const int i0 = BlockStart(bi), i1 = BlockEnd(bi, nx_), j0 = BlockStart(bj), j1 = BlockEnd(bj, nz_);
      out.pieces.push_back({static_cast<uint32_t>(out.indices.size()), (Point(i0, j0) + Point(i1, j1)) * 0.5f});
      if (fine[static_cast<size_t>(bj * bx + bi)]) {
        for (int j = j0; j < j1; ++j)
          for (int i = i0; i < i1; ++i) AddCell(b, i, j);
        continue;
      }
      const kv::Vec3 p00 = Point(i0, j0), p01 = Point(i0, j1), p11 = Point(i1, j1), p10 = Point(i1, j0);
      kv::Color shade;
      if ((bi + bj) % 2 == 0) {
        shade = Colour(p00, p01, p11, i0, j0, 0);
        b.Tri(p00, p01, p11, shade);
        b.Tri(p00, p11, p10, Colour(p00, p11, p10, i0, j0, 1));
      } else {
        shade = Colour(p00, p01, p10, i0, j0, 0);
        b.Tri(p00, p01, p10, shade);
        b.Tri(p01, p11, p10, Colour(p01, p11, p10, i0, j0, 1));
      }
      // Skirts: along an edge from corner (ia, ja) to (ib, jb) with the finer
      // ground's middle vertex (im, jm), facing `out` towards the neighbour.
      const auto here = square(bi, bj);
      auto skirt = [&](int ia, int ja, int ib, int jb, int ni, int nj, const kv::Vec3& facing) {
        // No skirt at the grid's border, where there is no neighbour to leave a gap against.
        if (ni < 0 || nj < 0 || ni >= bx || nj >= bz) return;
        // A merged neighbour in the same square shares this straight edge. One in another square
        // may be shown in full detail while this one is not, so it still needs a skirt.
        if (!fine[static_cast<size_t>(nj * bx + ni)] && square(ni, nj) == here) return;
        const kv::Vec3 a = Point(ia, ja), c = Point(ib, jb);
        float dip = 0;
        // Only an edge two cells long has a middle vertex. With ends at 10 m and 12 m and the
        // middle at 10.4 m the dip is 0.6 m, and the skirt hangs 0.7 m to overlap the finer
        // ground.
        if (std::abs(ib - ia) + std::abs(jb - ja) == 2) dip = 0.5f * (a.y + c.y) - At((ia + ib) / 2, (ja + jb) / 2);
        if (dip <= 0) return;
        const kv::Vec3 down(0, dip + 0.1f, 0);
        b.QuadFacing(a - down, a, c, c - down, facing, shade);
      };
      skirt(i0, j0, i1, j0, bi, bj - 1, {0, 0, -1});
      skirt(i0, j1, i1, j1, bi, bj + 1, {0, 0, 1});
      skirt(i0, j0, i0, j1, bi - 1, bj, {-1, 0, 0});
      skirt(i1, j0, i1, j1, bi + 1, bj, {1, 0, 0});
    }
  return level;
}

// Vertices are stored row by row, which is what makes j * nx_ + i the index of a corner below.
// Every cell is kept, also where the far mesh merges them.
CollisionMesh Terrain::BuildCollider() const {
  CollisionMesh c;
  c.positions.reserve(height_.size());
  for (int j = 0; j < nz_; ++j)
    for (int i = 0; i < nx_; ++i)
      c.positions.emplace_back(minX_ + cell_ * static_cast<float>(i), At(i, j), minZ_ + cell_ * static_cast<float>(j));
  c.indices.reserve(static_cast<size_t>(nx_ - 1) * static_cast<size_t>(nz_ - 1) * 6);
  for (int j = 0; j + 1 < nz_; ++j)
    for (int i = 0; i + 1 < nx_; ++i) {
      const auto v00 = static_cast<uint32_t>(j * nx_ + i), v10 = v00 + 1;
      const auto v01 = static_cast<uint32_t>((j + 1) * nx_ + i), v11 = v01 + 1;
      if ((i + j) % 2 == 0) c.indices.insert(c.indices.end(), {v00, v01, v11, v00, v11, v10});
      else c.indices.insert(c.indices.end(), {v00, v01, v10, v01, v11, v10});
    }
  return c;
}

}  // namespace kelvane
