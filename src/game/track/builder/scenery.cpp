#include "game/track/builder/scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

#include "game/art/palette.h"
#include "platform/render/impostor.h"

namespace kelvane {
namespace {

namespace pal = kelvane::palette;
using kv::Color;
using kv::Vec3;
using kv::render::MeshData;

enum ChunkKind { kChunkTrees, kChunkRocks, kChunkFences, kChunkStands };
constexpr const char* kChunkNames[] = {"Trees", "Rocks", "Fences", "Stands"};

float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Metres from the camera where each kind's chunks go over to their less
// detailed levels: trees and rocks where a face is a handful of pixels, the
// stands' crowd and the fences' posts sooner (thin, and near the road); trees,
// bushes and rocks again where the whole prop is a few pixels high, to
// impostor cards (pictures of the prop).
constexpr int kLevels = 3;
// The stands' crowd goes over to a few coloured faces a tier from 150 m.
constexpr float kLevelFrom[][kLevels] = {{0, 110.0f, 230.0f}, {0, 90.0f, 190.0f}, {0, 70.0f, 0}, {0, 70.0f, 150.0f}};

// The merged meshes by kind and tile, each in up to three levels of detail.
// Pieces stamped many times are queued and written once every chunk's size
// is known (one allocation per chunk).
class ChunkSet {
 public:
  ChunkSet(float tile, bool visuals, const kv::render::ImpostorAtlas* impostors)
      : tile_(tile), visuals_(visuals), impostors_(impostors) {}
  // One prototype per level; null: none there. The farthest level may be
  // the impostor cards of a model of the atlas instead.
  struct Levels {
    std::array<const MeshData*, kLevels> pieces{};
    int impostor = -1;  // model of the atlas drawn at the farthest level; -1: none
  };
  struct Builders {
    MeshBuilder& near;
    MeshBuilder& far;
    MeshBuilder& farthest;  // left empty: the chunk has two levels
  };
  // The builders of one piece standing at `anchor`, in the chunk of the tile
  // `tileOf` lies in (built by hand: stands and fences).
  Builders Piece(ChunkKind kind, const Vec3& anchor, const Vec3& tileOf) {
    Entry& e = EntryAt(kind, tileOf);
    for (int k = 0; k < kLevels; ++k)
      e.levels[k].pieces.push_back({static_cast<uint32_t>(e.levels[k].indices.size()), anchor});
    return {e.builders[0], e.builders[1], e.builders[2]};
  }
  void Stamp(ChunkKind kind, const Levels& pieces, const kv::Mat4& m, const Color& tint) {
    EntryAt(kind, Vec3(m[3])).stamps.push_back({pieces, m, tint});
  }
  void Move(std::vector<SceneryChunk>& out) {
    std::array<int, 4> counts{};
    for (auto& [key, entry] : meshes_) {
      if (!visuals_ && !entry->stamps.empty()) StandInForStamps(*entry);
      for (int k = 0; k < kLevels; ++k) {
        size_t vertices = 0, indices = 0;
        for (const Queued& q : entry->stamps) {
          if (q.levels.pieces[k]) {
            vertices += q.levels.pieces[k]->positions.size(), indices += q.levels.pieces[k]->indices.size();
          } else if (k == kLevels - 1 && q.levels.impostor >= 0) {
            vertices += kv::render::ImpostorAtlas::kVertices, indices += kv::render::ImpostorAtlas::kIndices;
          }
        }
        Reserve(entry->levels[k], vertices, indices);
      }
      for (const Queued& q : entry->stamps) {
        const Vec3 anchor(q.m[3]);
        for (int k = 0; k < kLevels; ++k) {
          const bool cards = k == kLevels - 1 && !q.levels.pieces[k] && q.levels.impostor >= 0 && impostors_;
          if (!q.levels.pieces[k] && !cards) continue;
          entry->levels[k].pieces.push_back({static_cast<uint32_t>(entry->levels[k].indices.size()), anchor});
          if (cards) {
            impostors_->Append(entry->levels[k], q.levels.impostor, q.m, q.tint);
            entry->impostorLevel = true;
          } else {
            entry->builders[k].Add(*q.levels.pieces[k], q.m, q.tint);
          }
        }
      }
      const int kind = std::get<0>(key);
      if (entry->levels[0].indices.empty()) continue;
      SceneryChunk chunk{std::string(kChunkNames[kind]) + "_" + std::to_string(counts[static_cast<size_t>(kind)]++),
                         std::move(entry->levels[0]), {}};
      // A level is kept only when every piece has it (the levels' pieces stay in step).
      for (int k = 1; k < kLevels && visuals_; ++k) {
        MeshData& level = entry->levels[k];
        if (level.indices.empty() || level.pieces.size() != chunk.mesh.pieces.size() || kLevelFrom[kind][k] <= 0) break;
        chunk.lods.push_back({std::move(level), kLevelFrom[kind][k], k == kLevels - 1 && entry->impostorLevel});
      }
      if (chunk.lods.empty()) chunk.mesh.pieces.clear();  // nothing to keep in step with
      out.push_back(std::move(chunk));
    }
  }

 private:
  struct Queued {
    Levels levels;
    kv::Mat4 m;
    Color tint;
  };
  struct Entry {
    std::array<MeshData, kLevels> levels;
    std::array<MeshBuilder, kLevels> builders{MeshBuilder(levels[0]), MeshBuilder(levels[1]), MeshBuilder(levels[2])};
    std::vector<Queued> stamps;
    bool impostorLevel = false;  // the farthest level is impostor cards
  };
  static void Reserve(MeshData& mesh, size_t vertices, size_t indices) {
    mesh.positions.reserve(mesh.positions.size() + vertices);
    mesh.normals.reserve(mesh.normals.size() + vertices);
    mesh.colors.reserve(mesh.colors.size() + vertices);
    mesh.indices.reserve(mesh.indices.size() + indices);
  }
  // Nobody draws the pieces: the chunk's mesh gets a box over where they stand.
  void StandInForStamps(Entry& entry) {
    kv::render::Aabb box{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
    for (const Queued& q : entry.stamps) {
      const MeshData* piece = q.levels.pieces[0];
      auto it = pieceBounds_.find(piece);
      if (it == pieceBounds_.end()) it = pieceBounds_.emplace(piece, piece->Bounds()).first;
      const kv::render::Aabb b = it->second.Transformed(q.m);
      box.min = glm::min(box.min, b.min);
      box.max = glm::max(box.max, b.max);
    }
    entry.stamps.clear();
    entry.levels[0].Append(piece::StandIn(box));
  }
  Entry& EntryAt(ChunkKind kind, const Vec3& p) {
    const auto key = std::make_tuple(static_cast<int>(kind), static_cast<int>(std::floor(p.x / tile_)),
                                     static_cast<int>(std::floor(p.z / tile_)));
    auto it = meshes_.find(key);
    if (it == meshes_.end()) it = meshes_.emplace(key, std::make_unique<Entry>()).first;
    return *it->second;
  }
  float tile_;
  bool visuals_;
  const kv::render::ImpostorAtlas* impostors_;
  std::map<std::tuple<int, int, int>, std::unique_ptr<Entry>> meshes_;
  std::map<const MeshData*, kv::render::Aabb> pieceBounds_;
};

const Color kCrowd[] = {pal::kOrange, pal::kYellow, pal::kRed,       pal::kBlue, pal::kTeal,
                        pal::kPurple, pal::kPink,   pal::kLaneWhite, pal::kGrass};
const Color kSkin[] = {Shade(pal::kSand, 1.1f), pal::kSand, Shade(pal::kWood, 1.15f), Shade(pal::kWood, 0.75f)};

// A stand of stepped tiers rising away from the road, a crowd on every tier, a roof on posts.
// `far` gets the same stand with each spectator as two quads facing the road,
// `farthest` with each tier's crowd as a few coloured faces.
void AddStand(MeshBuilder& b, MeshBuilder& far, MeshBuilder& farthest, const Vec3& frontCentre, const Vec3& along,
              const Vec3& away, float length, TrackRandom& rng) {
  const Vec3 up = kv::math::kUp;
  // The frame (tiers, back, posts, roof) is the same in every level; what
  // stands on the ground or on a tier has no bottom face.
  auto box = [&](const Vec3& c, const Vec3& half, const Color& color, bool bottom = false) {
    for (MeshBuilder* level : {&b, &far, &farthest}) level->Box(c, along, up, away, half, color, bottom);
  };
  auto front = [&](MeshBuilder& level, const Vec3& c, float halfWidth, float halfHeight, const Color& color) {
    const Vec3 w = along * halfWidth, h = up * halfHeight;
    level.QuadFacing(c - w - h, c - w + h, c + w + h, c + w - h, -away, color);
  };
  // The farthest crowd: a face per few seats in the colour of the first shirt in them.
  constexpr int kSeatsAFace = 4;
  const int tiers = 3;
  const float step = 1.6f, rise = 0.7f, roofY = 4.6f, depth = step * tiers;
  const Color frame = Shade(pal::kBlue, 0.9f);
  for (int t = 0; t < tiers; ++t) {
    const float topY = rise * static_cast<float>(t + 1);
    const Vec3 c = frontCentre + away * (step * (static_cast<float>(t) + 0.5f)) + up * (0.5f * topY - 0.5f);
    box(c, {0.5f * length, 0.5f * topY + 0.5f, 0.5f * step}, t % 2 ? pal::kLaneWhite : Shade(pal::kBlue, 1.55f));
    const Vec3 row = frontCentre + away * (step * (static_cast<float>(t) + 0.45f)) + up * topY;
    int seat = 0;
    float faceFrom = 0, faceTo = 0;
    Color faceColour;
    auto endFace = [&] {
      if (faceTo > faceFrom) front(farthest, row + along * (0.5f * (faceFrom + faceTo)) + up * 0.3f - away * 0.2f,
                                   0.5f * (faceTo - faceFrom), 0.3f, faceColour);
      faceFrom = faceTo = 0;
    };
    for (float x = -0.5f * length + 0.6f; x < 0.5f * length - 0.4f; x += 0.8f, ++seat) {
      const float roll = rng.Value();
      const Color shirt = kCrowd[rng.Below(9)];
      const Color skin = kSkin[rng.Below(4)];
      const float lean = rng.Range(-0.08f, 0.08f);
      if (seat % kSeatsAFace == 0) endFace();
      if (roll < 0.15f) continue;
      const Vec3 at = row + along * (x + lean);
      b.Box(at + up * 0.3f, along, up, away, {0.27f, 0.3f, 0.2f}, shirt, false);
      b.Box(at + up * 0.78f, along, up, away, {0.19f, 0.19f, 0.19f}, skin, false);
      front(far, at + up * 0.3f - away * 0.2f, 0.27f, 0.3f, shirt);
      front(far, at + up * 0.78f - away * 0.19f, 0.19f, 0.19f, skin);
      if (faceTo <= faceFrom) faceFrom = x + lean - 0.27f, faceColour = shirt;
      faceTo = x + lean + 0.27f;
    }
    endFace();
  }
  box(frontCentre + away * (depth + 0.15f) + up * (0.5f * roofY - 0.5f), {0.5f * length, 0.5f * roofY + 0.5f, 0.15f},
      frame);
  for (float side : {-1.0f, 1.0f})
    for (float a : {0.1f, depth - 0.1f})
      box(frontCentre + along * (side * 0.5f * length) + away * a + up * (0.5f * roofY), {0.12f, 0.5f * roofY, 0.12f},
          pal::kCharcoal);
  // The roof and the sign under its front edge are seen from below.
  box(frontCentre + away * (0.5f * depth) + up * (roofY + 0.12f), {0.5f * length + 0.5f, 0.12f, 0.5f * depth + 0.7f},
      pal::kRed, true);
  box(frontCentre - away * 0.55f + up * (roofY - 0.1f), {0.5f * length + 0.5f, 0.3f, 0.06f}, pal::kLaneWhite, true);
}

}  // namespace

bool ClearOfRoad(const RouteIndex& index, float x, float z, float radius, float clearBeyondEdge) {
  const RouteIndex::Hit hit = index.Nearest(x, z, radius + clearBeyondEdge + 25.0f);
  return !hit.found || hit.distance - radius >= hit.halfWidth + clearBeyondEdge;
}

Scenery BuildScenery(const Route& route, const RouteIndex& index, const Terrain& terrain, const kelvane::TrackData& data,
                     const TrackTheme& theme, float clear, const SceneryStyle& st) {
  Scenery out;
  if (st.visuals && st.impostors) out.impostors = std::make_shared<kv::render::ImpostorAtlas>();
  ChunkSet chunks(st.tile, st.visuals, out.impostors.get());
  TrackRandom rng(data.seed, 7);
  const Vec3 startPos = route.Point(data.start, 0);
  const float density = data.sceneryDensity;
  const Vec3 lo = terrain.minCorner() + Vec3(8, 0, 8), hi = terrain.maxCorner() - Vec3(8, 0, 8);
  const float nx = static_cast<float>(data.seed % 101u) * 3.7f;
  auto place = [&](SceneryKind kind, const Vec3& p, float radius) { out.items.push_back({kind, p, radius}); };

  // Grandstands along the start straight, both sides, where the road runs straight enough.
  if (density > 0) {
    const float length = 20.0f, depth = 5.1f;
    for (const auto& [offset, side] : {std::pair{24.0f, -1.0f}, {47.0f, -1.0f}, {30.0f, 1.0f}, {-30.0f, -1.0f}}) {
      const RouteSample s = route.At(data.start + offset);
      const Vec3 along = glm::normalize(Vec3(s.forward.x, 0, s.forward.z));
      const Vec3 away = glm::cross(kv::math::kUp, along) * side;
      Vec3 front = s.position + away * (s.halfWidth + clear + 1.5f);
      std::vector<Vec3> corners;
      for (float a : {-0.5f, 0.0f, 0.5f})
        for (float w : {-0.8f, depth + 0.8f}) corners.push_back(front + along * (a * (length + 1)) + away * w);
      bool ok = true;
      float ground = 1e9f;
      for (const Vec3& c : corners) {
        ok = ok && ClearOfRoad(index, c.x, c.z, 0.3f, clear);
        ground = std::min(ground, terrain.Height(c.x, c.z));
      }
      if (!ok) continue;
      front.y = ground;
      // All stands in the start's tile: one chunk, each stand a piece of its own
      // (culled, and its level chosen, by the square it stands in).
      const ChunkSet::Builders stand = chunks.Piece(kChunkStands, front, Vec3(startPos.x, front.y, startPos.z));
      AddStand(stand.near, stand.far, stand.farthest, front, along, away, length, rng);
      for (Vec3 c : corners) place(SceneryKind::kStand, Vec3(c.x, ground, c.z), 0.3f);
    }
  }

  // Fences: rails at a steady distance outside the walls, on some stretches.
  if (density > 0 && theme.trees != TreeStyle::kCactus) {
    const Color wood = theme.trees == TreeStyle::kPalm ? pal::kLaneWhite : theme.trunk;
    const float segment = 4.0f;
    for (float side : {-1.0f, 1.0f})
      for (float d = 0; d + segment <= route.length(); d += segment) {
        const float gapToStart = std::min(std::abs(d - data.start), route.length() - std::abs(d - data.start));
        if (gapToStart < 45 || kv::math::PerlinNoise(d * 0.012f + nx, side * 5.3f) < 0.55f) continue;
        const RouteSample a = route.At(d), b = route.At(d + segment);
        const float lateral = side * (std::max(a.halfWidth, b.halfWidth) + clear + 2.0f);
        auto at = [&](const RouteSample& s) {
          const Vec3 flat = glm::normalize(glm::cross(kv::math::kUp, Vec3(s.forward.x, 0, s.forward.z)));
          Vec3 p = s.position + flat * lateral;
          p.y = terrain.Height(p.x, p.z);
          return p;
        };
        const Vec3 p = at(a), q = at(b);
        const float span = glm::length(Vec3(q.x - p.x, 0, q.z - p.z));
        if (span < 1.0f || span > 2 * segment) continue;  // folded on the inside of a bend
        if (!ClearOfRoad(index, p.x, p.z, 0.3f, clear) || !ClearOfRoad(index, q.x, q.z, 0.3f, clear)) continue;
        const ChunkSet::Builders fence = chunks.Piece(kChunkFences, p, p);
        const Vec3 dir = glm::normalize(q - p), up = kv::math::kUp, across = glm::normalize(glm::cross(up, dir));
        fence.near.Box(p + up * 0.5f, across, up, dir, {0.09f, 0.65f, 0.09f}, wood);
        for (float y : {0.45f, 0.95f})
          fence.near.Box((p + q) * 0.5f + up * y, across, up, dir, {0.05f, 0.07f, 0.5f * glm::length(q - p)}, wood);
        // Far off: the post and the rails as their two sides.
        auto sides = [&](const Vec3& c, const Vec3& half) {
          const Vec3 h = up * half.y, l = dir * half.z;
          for (float s : {-1.0f, 1.0f}) {
            const Vec3 o = c + across * (s * half.x);
            fence.far.QuadFacing(o - l - h, o - l + h, o + l + h, o + l - h, across * s, wood);
          }
        };
        sides(p + up * 0.5f, {0.09f, 0.65f, 0.09f});
        for (float y : {0.45f, 0.95f}) sides((p + q) * 0.5f + up * y, {0.05f, 0.07f, 0.5f * glm::length(q - p)});
        place(SceneryKind::kFence, p, 0.3f);
        place(SceneryKind::kFence, q, 0.3f);
      }
  }

  // Trees and bushes on a jittered grid, clumped into woods, denser near the start.
  std::vector<MeshData> trees, farTrees, farthestTrees;
  for (int v = 0; v < 4; ++v) {
    trees.push_back(scenery_pieces::Tree(theme.trees, theme, v));
    farTrees.push_back(scenery_pieces::TreeFar(theme.trees, theme, v));
    if (!out.impostors) farthestTrees.push_back(scenery_pieces::TreeFarthest(theme.trees, theme, v));
  }
  const MeshData bush = scenery_pieces::Bush(theme), farBush = scenery_pieces::BushFar(theme);
  const MeshData rock = scenery_pieces::Rock(theme), farRock = scenery_pieces::RockFar(theme);
  MeshData farthestBush, farthestRock;
  // The farthest level: pictures of the near props on cards, or else a handful of faces a prop.
  std::vector<ChunkSet::Levels> treeLevels;
  ChunkSet::Levels bushLevels{{&bush, &farBush, nullptr}}, rockLevels{{&rock, &farRock, nullptr}};
  for (size_t v = 0; v < trees.size(); ++v) treeLevels.push_back({{&trees[v], &farTrees[v], nullptr}});
  if (out.impostors) {
    for (size_t v = 0; v < trees.size(); ++v) treeLevels[v].impostor = out.impostors->Add(trees[v]);
    bushLevels.impostor = out.impostors->Add(bush);
    rockLevels.impostor = out.impostors->Add(rock);
  } else {
    farthestBush = scenery_pieces::BushFarthest(theme);
    farthestRock = scenery_pieces::RockFarthest(theme);
    for (size_t v = 0; v < trees.size(); ++v) treeLevels[v].pieces[2] = &farthestTrees[v];
    bushLevels.pieces[2] = &farthestBush;
    rockLevels.pieces[2] = &farthestRock;
  }
  auto scatter = [&](float cell, float chance, bool rocks) {
    const int cx = static_cast<int>((hi.x - lo.x) / cell), cz = static_cast<int>((hi.z - lo.z) / cell);
    for (int j = 0; j < cz; ++j)
      for (int i = 0; i < cx; ++i) {
        const float x = lo.x + cell * (static_cast<float>(i) + rng.Value());
        const float z = lo.z + cell * (static_cast<float>(j) + rng.Value());
        const float roll = rng.Value(), pick = rng.Value(), size = rng.Value(), yaw = rng.Range(0, 360);
        const float d = terrain.RoadDistance(x, z);
        const float near = 6.0f + clear;
        float p = density * chance * SmoothStep(near - 4, near + 6, d) * (1 - 0.5f * SmoothStep(90, 170, d));
        if (!rocks) p *= 0.35f + 1.4f * SmoothStep(0.4f, 0.68f, kv::math::PerlinNoise(x * 0.018f + nx, z * 0.018f));
        p *= 1 + st.startBoost * std::exp(-glm::length(Vec3(x, 0, z) - Vec3(startPos.x, 0, startPos.z)) / 90.0f);
        if (roll >= p) continue;
        const float ground = terrain.Height(x, z);
        if (ground <= terrain.waterLevel() + 0.3f) continue;
        const bool isBush = !rocks && pick < 0.22f;
        const float scale = rocks ? 0.6f + 1.4f * size * size : 0.8f + 0.5f * size;
        const float radius = rocks ? 1.3f * scale : (isBush ? 1.2f : 2.6f) * scale;
        if (!ClearOfRoad(index, x, z, radius, clear)) continue;
        const Vec3 at(x, ground - 0.15f, z);
        const Color tint = Shade(Color{}, 0.9f + 0.18f * pick);
        if (rocks) {
          chunks.Stamp(kChunkRocks, rockLevels,
                       Pose(at, Vec3(0, yaw, 0), Vec3(scale, scale * (0.6f + 0.4f * pick), scale)), tint);
          place(SceneryKind::kRock, at, radius);
        } else {
          const size_t variant = static_cast<size_t>(pick * 97.0f) % trees.size();
          chunks.Stamp(kChunkTrees, isBush ? bushLevels : treeLevels[variant], Pose(at, Vec3(0, yaw, 0), Vec3(scale)), tint);
          place(isBush ? SceneryKind::kBush : SceneryKind::kTree, at, radius);
        }
      }
  };
  if (density > 0) {
    scatter(st.treeCell, st.treeChance, false);
    scatter(st.rockCell, st.rockChance, true);
  }
  chunks.Move(out.chunks);
  return out;
}

}  // namespace kelvane
