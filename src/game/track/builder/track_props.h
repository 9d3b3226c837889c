// The things that stand on or over the road: jump ramps, start and finish
// arches, pickup tokens, hurdles and checkpoint pylons. All low-poly and
// vertex-coloured. Unless said otherwise a piece is in a local frame at the
// road's centre: x to the right, y up, z along the route.
#pragma once

#include "game/track/builder/mesh_builder.h"
#include "game/track/builder/route.h"
#include "game/track/builder/track_theme.h"
#include "game/track/track_data.h"

namespace kelvane {

struct RampMeshes {
  kv::Vec3 origin{0};           // metres, track space: the ramp's foot on the centre line
  kv::render::MeshData mesh;    // relative to origin, axes of the track
  CollisionMesh collider;       // relative to origin
};

// A wedge that follows the road from `ramp.at` and rises to `ramp.height` at its lip.
RampMeshes BuildRamp(const Route& route, const kelvane::TrackRamp& ramp);

// An arch over the road: posts `span` metres apart, a chequered banner on a beam.
kv::render::MeshData BannerMesh(float span, const TrackTheme& theme);
// Chevrons pointing along the route, lying on the road: a speed pad of `width` x `length` metres.
kv::render::MeshData SpeedPadMesh(float width, float length);
// An upright hoop with an arrow, for speed pickups caught in the air; `size` metres across.
kv::render::MeshData SpeedHoopMesh(float size);
// A standing clock token, facing the rider; `radius` metres.
kv::render::MeshData ClockMesh(float radius);
// A low striped bar across `width` metres of road.
kv::render::MeshData HurdleMesh(float width);
// Two cones `span` metres apart, one at each road edge.
kv::render::MeshData PylonPairMesh(float span, const kv::Color& color);

}  // namespace kelvane
