// The road and its barriers, built along the route: the asphalt with edge
// lines, a dashed centre line, red and white kerbs at corners and chequers
// at the start and finish lines; low block walls along both edges.
#pragma once

#include <cstddef>
#include <vector>

#include "game/track/builder/mesh_builder.h"
#include "game/track/builder/route.h"
#include "game/track/builder/track_theme.h"
#include "game/track/track_data.h"

namespace kelvane {

// Sizes of the road's furniture, metres.
struct RoadStyle {
  float edgeLineInset = 0.3f;   // metres from the asphalt edge to the edge line
  float edgeLineWidth = 0.3f;   // metres
  float centreLineWidth = 0.3f; // metres
  float dashLength = 4.0f;      // metres of paint in every dash period
  float dashPeriod = 10.0f;     // metres
  float kerbRadius = 90.0f;     // metres: corners tighter than this get kerbs
  float wallHeight = 0.9f;      // metres above the shoulder's outer edge
  float wallThickness = 0.5f;   // metres
  float wallFooting = 1.2f;     // metres the wall reaches below the road, into the ground
  float wallBlock = 3.0f;       // metres per coloured block, about
  int chequerRows = 2;          // rows of squares (each one road sample long) in a start or finish line
  int chequerColumns = 10;      // squares across the asphalt
  // The far level of the road and the walls: from this far on, stretches
  // painted alike join into steps of up to `farLongestStep` samples where
  // the road runs straight enough that no dropped sample's cross-section
  // strays more than `farTolerance` from the step (a fraction of a pixel there).
  float farFrom = 90.0f;        // metres from the camera
  float farTolerance = 0.03f;   // metres
  size_t farLongestStep = 16;   // samples
  // False where nothing is drawn (a headless race): the road and the walls
  // get stand-in boxes of their colliders' bounds instead of their triangles.
  // The colliders are the same either way.
  bool visuals = true;
};

// The drawn meshes are cut into pieces, a step of the far level each, the
// far meshes of the same pieces in fewer, longer faces (empty without visuals).
struct RoadMeshes {
  kv::render::MeshData road;      // drawn surface
  kv::render::MeshData farRoad;   // the same from RoadStyle::farFrom on
  CollisionMesh roadCollider;     // the surface out to the walls
  kv::render::MeshData walls;     // drawn barriers
  kv::render::MeshData farWalls;  // the same from RoadStyle::farFrom on
  CollisionMesh wallCollider;     // inner faces and tops of the barriers
};

// Builds the road and walls; the track's start and finish distances get chequers.
RoadMeshes BuildRoad(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme,
                     const RoadStyle& style = {});

// The start grid's five slots behind the start line, pole first: three in the
// first row (centre, left, right), two in the second, each a frame on the road.
std::vector<RouteSample> StartGridSlots(const Route& route, float start);

// Whether distance d lies in the stretch [from, to], which may wrap past the end.
bool InStretch(float d, float from, float to);

}  // namespace kelvane
