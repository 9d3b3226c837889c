#include "game/ghost/ghost_rider.h"

#include "game/ghost/ghost_files.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kelvane {

bool GhostsOn(kv::Store& store) { return store.GetInt(kGhostsKey, 0) != keys::kOff; }

void GhostRider::Reflect(kv::Fields<GhostRider>& f) {
  f.Add("player", &GhostRider::player).Add("rider", &GhostRider::rider);
}

void GhostRider::Start() {
  level_ = Constant_Init::LevelSelection;
  kv::Store& store = world().store();
  bestBefore_ = store.GetInt(keys::BestTime(level_), 0);
  riding_ = rider && GhostsOn(store) && LoadGhost(world().dataDir(), level_, ghost_);
  if (rider) rider->SetActive(riding_);
  Pose();
}

double GhostRider::RaceClock() const { return origin_ < 0 ? 0.0 : time().time - origin_; }

void GhostRider::FixedUpdate() {
  if (!recording_ || !player) return;
  const int state = Constant_Init::gameState;
  if (origin_ < 0) {
    if (state == GameState::kNotStarted) return;
    // The first step of the race: the clock starts at the step before it,
    // where the bike still stands on the grid.
    origin_ = time().fixedTime - kGhostStep;
  }
  if (run_.size() >= kMaxGhostPoses) {
    recording_ = false;
    return;
  }
  // The pose the step before this one left.
  run_.push_back({player->position(), player->rotation()});
  if (state == GameState::kWon || state == GameState::kLost) recording_ = false;
}

void GhostRider::LateUpdate() {
  Pose();
  KeepIfBest();
}

void GhostRider::Pose() {
  if (!riding_ || !rider) return;
  const double clock = RaceClock();
  if (clock > ghost_.Duration() + kGhostStep) {
    // Over its finish line: the ghost is gone.
    if (rider->activeSelf()) rider->SetActive(false);
    return;
  }
  const GhostPose p = ghost_.At(clock);
  rider->transform().SetPositionAndRotation(p.position, p.rotation);
}

void GhostRider::KeepIfBest() {
  if (kept_ || Constant_Init::gameState != GameState::kWon || recording_) return;
  // The result routine stores the best time first; a run that did not
  // beat the stored best (or tied it) leaves it as it was.
  const int32_t best = world().store().GetInt(keys::BestTime(level_), 0);
  if (best == bestBefore_ || best <= 0) return;
  kept_ = true;
  if (world().dataDir().empty() || run_.empty()) return;
  GhostRun run;
  run.level = level_;
  run.laps = Constant_Init::noOfLaps;
  run.raceTime = best;
  run.poses = run_;
  saved_ = SaveGhost(world().dataDir(), run);
  if (saved_) kv::Log("ghost: level " + std::to_string(level_) + " keeps the run of " + std::to_string(best) + " hundredths");
}

KV_REGISTER_COMPONENT(GhostRider)

}  // namespace kelvane
