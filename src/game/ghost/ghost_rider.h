// The ghost race. Every race records the player's bike pose at each fixed
// step, from the last step before the go to the step that decides the race.
// A won race that sets the level's best time keeps its run as the level's
// ghost, once the result is in the store: the race's replay (race_tape.h)
// with the poses in a section of their own, written at the decision and again,
// with the inputs to the end, when the result panel shows. In the next race of that level a
// translucent bike and rider rides that run at the same race-clock times,
// blended between its fixed steps; it has no body and no collider, so the
// physics, the ranking, the riders and the crash and checkpoint rules never
// meet it. The "ghosts" setting (on unless stored off) decides whether it
// rides; the best run is kept either way.
#pragma once

#include <cstdint>
#include <vector>

#include "game/ghost/ghost_track.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
class Store;
class Transform;
class World;
}  // namespace kv

namespace kelvane {

inline constexpr const char* kGhostsKey = "ghosts";  // 1 on, 2 off, 0 never stored (on)
bool GhostsOn(kv::Store& store);

// The ghost riders of `world`: a replay's transforms hash leaves them out,
// since they ride a file, not the race's inputs.
std::vector<const kv::GameObject*> GhostObjects(const kv::World& world);

class GhostRider : public kv::Component {
  KV_COMPONENT(GhostRider)
 public:
  kv::Transform* player = nullptr;  // the player's bike, whose run is recorded
  kv::GameObject* rider = nullptr;  // the translucent bike and rider, shown while a ghost rides

  static void Reflect(kv::Fields<GhostRider>& f);
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // A kept run is loaded and rides this race.
  bool riding() const { return riding_; }
  const GhostRun& ghost() const { return ghost_; }
  // Seconds of race clock now: 0 until the go, then game time since the
  // last fixed step before it.
  double RaceClock() const;
  // This race's poses so far, one per fixed step from the go.
  const std::vector<GhostPose>& recorded() const { return run_; }
  // This race's run was kept as the level's ghost.
  bool saved() const { return saved_; }
  // ... with the race's inputs to the result panel.
  bool savedWhole() const { return saved_ && !pendingWhole_; }

 private:
  void Pose();
  void Animate(const GhostPose& at, double clock);
  void KeepIfBest();
  bool Save();

  int level_ = 0;
  float lapLength_ = 0;        // world units: this level's route, as built now
  int32_t bestBefore_ = 0;     // the level's best time when the race began, hundredths (0 none)
  double origin_ = -1;         // game time of the race clock's zero; negative before the go
  bool recording_ = true;      // false once the race is decided
  bool riding_ = false;
  bool saved_ = false;
  bool kept_ = false;          // the keeping was decided (saved, failed or not a best)
  bool pendingWhole_ = false;  // kept at the decision; written again with every input once the panel shows
  GhostRun keeping_;           // the run being kept
  bool tooLong_ = false;       // the race outlasted the longest run a ghost holds
  GhostRun ghost_;
  std::vector<GhostPose> run_;
  // The rider's moving parts, leaned and spun from the run itself.
  kv::Transform* body_ = nullptr;
  kv::Transform* wheels_[2] = {nullptr, nullptr};
  kv::Quat bodyRest_{1, 0, 0, 0};
  kv::Quat wheelRest_[2] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
  kv::Vec3 lastPosition_{0};
  float spin_ = 0;  // radians the wheels have turned
};

}  // namespace kelvane
