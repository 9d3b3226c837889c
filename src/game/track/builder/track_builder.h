// TrackBuilder: reads assets/tracks/NAME.json when its object is created and
// builds the track under its object: "Road", "Ground", "SideWalls",
// "WayPoints" (WP000...), "WayPointWalls" (WPW000...), "StartGrid"
// (Grid_1..Grid_5), "StartBanner" (and "FinishBanner" when the finish is
// elsewhere), "Ramps" (Ramp_N, tag Stunt), "Places" (Speed_N, Time_N,
// CheckPoint_N, End, JumpCollider_N, ... tagged with their kind) and
// "Scenery". A broken track file is logged (file, object, field) and
// nothing is built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/impostor.h"
#include "platform/render/render_types.h"

namespace kv {
class GameObject;
}

namespace kelvane {

class Route;
struct TrackLayout;
struct TrackObjectDef;

class TrackBuilder : public kv::Component {
  KV_COMPONENT(TrackBuilder)
 public:
  std::string track;  // name of the track file, without folder or extension
  // Tags of the track's trigger volumes not built in this scene (the
  // knock-out checkpoints "CheckPoint"/"CheckPointEnd" outside knock-out races).
  std::vector<std::string> leaveOut;

  static void Reflect(kv::Fields<TrackBuilder>& f);
  void Awake() override;
  // Paints the impostors' pictures under the scene's light and hands their
  // level to the renderer (until then the level before reaches to the horizon).
  void Start() override;

  bool built() const { return built_; }
  // Why nothing was built, empty when it was.
  const std::string& error() const { return error_; }
  // The route the track was built along (null when nothing was built).
  const Route* route() const { return route_.get(); }
  // Wall-clock milliseconds the last build took, objects and meshes included.
  double buildMilliseconds() const { return buildMs_; }

 private:
  void Build();
  // Lets go of each mesh's triangles once they are uploaded.
  void MakeObjects(TrackLayout& layout);

  // An impostor level waiting for its pictures.
  struct PendingLevel {
    kv::render::MeshId nearer, cards;
    float from = 0;
  };
  std::vector<PendingLevel> impostorLevels_;
  std::shared_ptr<const kv::render::ImpostorAtlas> impostors_;
  bool built_ = false;
  std::string error_;
  std::shared_ptr<const Route> route_;
  double buildMs_ = 0;
};

// Puts the static MeshCollider and the BoxCollider a layout object asks for
// on its game object (track_colliders.cpp).
void AddTrackColliders(kv::GameObject& object, const TrackObjectDef& def, const TrackLayout& layout);

}  // namespace kelvane
