// The track's physics: static triangle meshes for the road, the ground, the
// walls and the ramps; trigger boxes for the waypoint walls and the places.
#include "game/track/builder/track_builder.h"
#include "game/track/builder/track_layout.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"

namespace kelvane {

void AddTrackColliders(kv::GameObject& object, const TrackObjectDef& def, const TrackLayout& layout) {
  if (def.collider >= 0) {
    const CollisionMesh& mesh = layout.colliders[static_cast<size_t>(def.collider)];
    auto* c = object.AddComponent<kv::MeshCollider>();
    c->SetMesh(mesh.positions, mesh.indices);
  }
  if (def.box) {
    auto* box = object.AddComponent<kv::BoxCollider>();
    box->isTrigger = def.trigger;
    box->center = def.boxCenter;
    box->size = def.boxSize;
  }
}

}  // namespace kelvane
