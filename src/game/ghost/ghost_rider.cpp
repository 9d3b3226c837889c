#include "game/ghost/ghost_rider.h"

#include <algorithm>
#include <cmath>

#include "game/ghost/ghost_files.h"
#include "game/ghost/race_tape.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/state/screen_state.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kelvane {

bool GhostsOn(kv::Store& store) { return store.GetInt(kGhostsKey, 0) != keys::kOff; }

std::vector<const kv::GameObject*> GhostObjects(const kv::World& world) {
  std::vector<const kv::GameObject*> out;
  for (const GhostRider* g : world.FindObjectsOfType<GhostRider>(true))
    if (g->rider) out.push_back(g->rider);
  return out;
}

void GhostRider::Reflect(kv::Fields<GhostRider>& f) {
  f.Add("player", &GhostRider::player).Add("rider", &GhostRider::rider);
}

void GhostRider::Start() {
  level_ = Constant_Init::LevelSelection;
  kv::Store& store = world().store();
  bestBefore_ = store.GetInt(keys::BestTime(level_), 0);
  const WaypointCircuit* route = world().FindObjectOfType<WaypointCircuit>();
  lapLength_ = route ? route->Length() : 0.0f;
  std::string file;
  riding_ = rider && GhostsOn(store) && LoadGhost(world().dataDir(), level_, ghost_, &file);
  if (riding_ && std::abs(ghost_.lapLength - lapLength_) > 0.01f) {
    // The level's track changed since the run: the ghost would ride through the scenery.
    kv::Log("ghost: " + file + ": ridden on another version of the track (route " + std::to_string(ghost_.lapLength) +
            " m, now " + std::to_string(lapLength_) + " m)");
    riding_ = false;
    ghost_ = {};
  }
  if (riding_) kv::Log("ghost: level " + std::to_string(level_) + " rides the run of " + std::to_string(ghost_.raceTime) + " hundredths");
  if (rider) rider->SetActive(riding_);
  if (riding_) {
    for (kv::Transform* c : rider->transform().children()) {
      const std::string& name = c->gameObject().name();
      if (name == "Body") body_ = c, bodyRest_ = c->localRotation();
      if (name == "WheelFront") wheels_[0] = c, wheelRest_[0] = c->localRotation();
      if (name == "WheelRear") wheels_[1] = c, wheelRest_[1] = c->localRotation();
    }
    lastPosition_ = ghost_.At(0).position;
  }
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
    // Longer than a ghost can be: this race keeps no ghost.
    recording_ = false;
    tooLong_ = true;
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
  Animate(p, clock);
}

// The bodywork leans into bends as a bike does, by the sideways pull of the
// run's speed and turn over a tenth of a second; the wheels roll with the
// distance ridden.
void GhostRider::Animate(const GhostPose& at, double clock) {
  constexpr double kSpan = 0.05;          // seconds either side
  constexpr float kWheelRadius = 0.29f;   // metres
  constexpr float kMaxLean = 30.0f;       // degrees
  const kv::Vec3 forward = at.rotation * kv::math::kForward;
  if (body_) {
    const GhostPose a = ghost_.At(clock - kSpan), b = ghost_.At(clock + kSpan);
    const kv::Vec3 fa = a.rotation * kv::math::kForward, fb = b.rotation * kv::math::kForward;
    const float turn = std::atan2(glm::cross(fa, fb).y, glm::dot(fa, fb)) / static_cast<float>(2 * kSpan);
    const float speed = glm::dot(b.position - a.position, forward) / static_cast<float>(2 * kSpan);
    const float lean = std::clamp(glm::degrees(std::atan(speed * turn / 9.81f)), -kMaxLean, kMaxLean);
    body_->SetLocalRotation(bodyRest_ * kv::math::FromEuler({0, 0, -lean}));
  }
  spin_ = std::fmod(spin_ + glm::dot(at.position - lastPosition_, forward) / kWheelRadius, glm::two_pi<float>());
  lastPosition_ = at.position;
  for (int i = 0; i < 2; ++i)
    if (wheels_[i]) wheels_[i]->SetLocalRotation(wheelRest_[i] * glm::angleAxis(spin_, kv::math::kRight));
}

void GhostRider::KeepIfBest() {
  if (pendingWhole_ &&
      (ScreenStatus::gameStatus == GameStatus::kWon || ScreenStatus::gameStatus == GameStatus::kWonResultsShown)) {
    // The result panel is up: the replay now holds the race to its end.
    pendingWhole_ = false;
    Save();
    return;
  }
  if (kept_ || Constant_Init::gameState != GameState::kWon || recording_) return;
  // The result routine stores the best time first; a run that did not
  // beat the stored best (or tied it) leaves it as it was.
  const int32_t best = world().store().GetInt(keys::BestTime(level_), 0);
  if (best == bestBefore_ || best <= 0) return;
  kept_ = true;
  if (world().dataDir().empty() || run_.empty()) return;
  if (tooLong_) {
    kv::Log("ghost: the run of level " + std::to_string(level_) + " is longer than a ghost can be; none kept");
    return;
  }
  const RaceTape* tape = world().service<RaceTape>();
  if (!tape || !tape->race()) {
    kv::Log("ghost: the race of level " + std::to_string(level_) + " was not taped; none kept");
    return;
  }
  keeping_.level = level_;
  keeping_.laps = Constant_Init::noOfLaps;
  keeping_.raceTime = best;
  keeping_.lapLength = lapLength_;
  keeping_.overOverlay = tape->overOverlay();
  keeping_.poses = run_;
  // Kept now, should the game end before the panel; kept again with the rest of the race then.
  saved_ = Save();
  pendingWhole_ = saved_;
  if (saved_) kv::Log("ghost: level " + std::to_string(level_) + " keeps the run of " + std::to_string(best) + " hundredths");
}

bool GhostRider::Save() {
  const RaceTape* tape = world().service<RaceTape>();
  if (!tape || !tape->race()) return false;
  kv::ReplayData race = *tape->race();
  race.header.contentHash = kv::ContentHash(world().scenes().contentRoot());
  return SaveGhost(world().dataDir(), keeping_, std::move(race));
}

// Left before the result panel showed: the replay holds the race as far as it went.
void GhostRider::OnDestroy() {
  if (!pendingWhole_) return;
  pendingWhole_ = false;
  Save();
}

KV_REGISTER_COMPONENT(GhostRider)

}  // namespace kelvane
