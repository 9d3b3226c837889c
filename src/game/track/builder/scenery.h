// Scenery around a track: trees, bushes, rocks, fences and grandstands with
// crowds, scattered off the road (never within the clear margin beyond the
// walls), denser near the start, merged into a few meshes per kind and per
// tile of ground so that thousands of props cost a handful of draw calls.
// The same seed always gives the same scenery.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/track/builder/mesh_builder.h"
#include "game/track/builder/route.h"
#include "game/track/builder/terrain.h"
#include "game/track/builder/track_theme.h"
#include "game/track/track_data.h"
#include "platform/render/impostor.h"

namespace kelvane {

enum class SceneryKind { kTree, kBush, kRock, kFence, kStand };

// One placed prop (for checks): where it stands and how far it reaches.
struct SceneryItem {
  SceneryKind kind = SceneryKind::kTree;
  kv::Vec3 position{0};  // metres, track space, on the ground
  float radius = 0;      // metres the prop reaches from its position in the ground plane
};

// A merged mesh of one kind over one tile of ground, each prop one of its
// pieces (see MeshData::pieces), and the same props in less and less detail.
struct SceneryChunk {
  std::string name;            // object name, e.g. "Trees_3"
  kv::render::MeshData mesh;   // track space
  std::vector<MeshLevel> lods;  // the same pieces, each level farther out than the one before
};

struct Scenery {
  std::vector<SceneryChunk> chunks;  // the merged meshes
  std::vector<SceneryItem> items;    // every placed prop
  // The models whose pictures the chunks' impostor levels show (painted
  // once the scene's light is known); null when there are none.
  std::shared_ptr<kv::render::ImpostorAtlas> impostors;
};

struct SceneryStyle {
  float tile = 200.0f;        // metres per side of a merged tile
  float treeCell = 7.0f;      // metres between tree candidates
  float rockCell = 13.0f;     // metres between rock candidates
  float treeChance = 0.3f;    // chance of a tree per candidate at full density
  float rockChance = 0.22f;   // chance of a rock per candidate at full density
  float startBoost = 1.5f;    // extra density at the start line (fades over ~90 m)
  bool visuals = true;        // false: stamped pieces only add their bounds (a stand-in box per chunk)
  bool impostors = true;      // trees, bushes and rocks farthest out as impostor cards; false: as a few faces
};

// `clearBeyondEdge`: metres from the asphalt edge that must stay clear of
// props (shoulder, wall and the track's scenery margin).
Scenery BuildScenery(const Route& route, const RouteIndex& index, const Terrain& terrain, const kelvane::TrackData& data,
                     const TrackTheme& theme, float clearBeyondEdge, const SceneryStyle& style = {});

// Whether a prop of `radius` at (x, z) keeps clear of the road.
bool ClearOfRoad(const RouteIndex& index, float x, float z, float radius, float clearBeyondEdge);

// Prototype pieces of the scenery, standing on the origin.
namespace scenery_pieces {
kv::render::MeshData Tree(TreeStyle style, const TrackTheme& theme, int variant);
kv::render::MeshData Bush(const TrackTheme& theme);
kv::render::MeshData Rock(const TrackTheme& theme);
// The same in less detail, for the distance.
kv::render::MeshData TreeFar(TreeStyle style, const TrackTheme& theme, int variant);
kv::render::MeshData BushFar(const TrackTheme& theme);
kv::render::MeshData RockFar(const TrackTheme& theme);
// The same again as a handful of faces, for props a few pixels high.
kv::render::MeshData TreeFarthest(TreeStyle style, const TrackTheme& theme, int variant);
kv::render::MeshData BushFarthest(const TrackTheme& theme);
kv::render::MeshData RockFarthest(const TrackTheme& theme);
}  // namespace scenery_pieces

}  // namespace kelvane
