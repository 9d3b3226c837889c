// A whole track as plain data: every object the builder will make, with
// its name, tag, pose, mesh, static collider and trigger box. Pure C++: no
// world, no renderer, no physics, so that tests can check the geometry and
// the builder only has to turn it into objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/track/builder/mesh_builder.h"
#include "game/track/builder/road_mesh.h"
#include "game/track/builder/route.h"
#include "game/track/builder/scenery.h"
#include "game/track/track_data.h"

namespace kelvane {

struct TrackObjectDef {
  std::string name;
  std::string tag = "Untagged";
  int parent = -1;                // index into TrackLayout::objects; -1 = the builder's own object
  kv::Vec3 position{0};           // metres, in the parent's space
  kv::Quat rotation{1, 0, 0, 0};  // in the parent's space
  int mesh = -1;                  // index into TrackLayout::meshes drawn here; -1 = none
  bool glow = false;              // drawn with the glowing pickup material
  bool castShadows = true;        // the mesh casts sun shadows
  int collider = -1;              // index into TrackLayout::colliders: a static MeshCollider; -1 = none
  bool box = false;               // has a BoxCollider
  bool trigger = true;            // the box is a trigger volume
  kv::Vec3 boxCenter{0};          // metres, local
  kv::Vec3 boxSize{1};            // metres, local
};

struct TrackMesh {
  std::string name;           // unique within the track
  kv::render::MeshData data;  // in its object's local space
  std::vector<MeshLevel> lods;  // the same in less and less detail, farther and farther out; empty: none
};

struct TrackLayout {
  std::string error;                      // set when the data does not fit the route; nothing else is
  std::shared_ptr<const Route> route;     // the route everything was built along
  std::vector<TrackObjectDef> objects;    // parents before their children
  std::vector<TrackMesh> meshes;
  std::vector<CollisionMesh> colliders;
  std::vector<SceneryItem> scenery;       // every placed prop, for checks
  std::shared_ptr<const kv::render::ImpostorAtlas> impostors;  // what the impostor levels show; null: none
  float clearBeyondEdge = 0;              // metres beyond the asphalt edge kept free of scenery
  RoadStyle road;                         // the road furniture sizes used

  const TrackObjectDef* Find(std::string_view name) const;
  int IndexOf(std::string_view name) const;
};

struct LayoutOptions {
  // False where nothing is drawn (a headless race): the terrain and the
  // stamped scenery (trees, bushes, rocks) get stand-in boxes of their
  // bounds instead of their triangles. Colliders, objects, names and
  // placed props are the same either way.
  bool visuals = true;
};

// Builds the layout of a track. On a data error (a distance past the end of
// the route, a corner too tight for the road) only `error` is set, in the
// reader's format: "FILE: OBJECT: field 'FIELD': WHAT".
TrackLayout BuildTrackLayout(const kelvane::TrackData& data, const LayoutOptions& options = {});

// The trigger volume's default size for a place kind: width, height, length in metres,
// and the height of its bottom above the road.
struct PlaceVolume {
  float width;   // metres across the road
  float height;  // metres, bottom to top
  float length;  // metres along the route
  float bottom;  // metres above the road surface
};
PlaceVolume DefaultPlaceVolume(std::string_view kind, float roadWidth, float shoulder);

}  // namespace kelvane
