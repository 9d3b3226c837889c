/*
 * Gathers the figures of one race and formats them as a line of text. Frame is called every frame
 * and samples the riders into arrays that share an index, 0 for the player and the rest for
 * computer riders, then compares them with the order and crash flags it kept from before. Decided
 * works out the closing gap and stops further counting, so it has to come before Line.
 */
#include "app/race_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/crashes/enemy_hit_walls.h"
#include "game/state/constant_init.h"
#include "game/track/race_timer.h"
#include "game/track/waypoint_tracker.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kelvane {

namespace {
// A crash still counts as running, so the rivals are followed while the player is down.
bool Running(int state) {
  return state == GameState::kRacing || state == GameState::kCrashing || state == GameState::kCrashed;
}
}  // namespace

// Lookups by name are repeated only when the world or its version changes. The kept pointers rely
// on version() changing whenever a rider is created or destroyed.
void RaceStats::FindRiders(kv::World& world) {
  if (foundIn_ == &world && foundAt_ == world.version()) return;
  foundIn_ = &world;
  foundAt_ = world.version();
  riders_[0] = world.Find("PlayerCar");
  for (int i = 1; i < kRiders; ++i) riders_[static_cast<size_t>(i)] = world.Find("ComputerCar-" + std::to_string(i));
}

void RaceStats::Frame(kv::World& world) {
  const int state = Constant_Init::gameState;
  if (decided_ || !Running(state)) return;
  const double now = world.time().time;
  if (!started_) {
    started_ = true;
    goTime_ = now;
  }
  const float raceDistance = Constant_Init::TotalTrackLength * static_cast<float>(Constant_Init::noOfLaps);
  // Where the player's bike is along the route (the furthest progress, which
  // the game ranks by, is 0 on the grid behind the line and never falls back).
  present_[0] = true;
  FindRiders(world);
  kv::GameObject* bike = riders_[0];
  auto* tracker = bike ? bike->GetComponent<WaypointProgressTracker>() : nullptr;
  progress_[0] = tracker ? tracker->progressDistance : Constant_Init::playerDistanceCrossed;
  const bool playerDown = state != GameState::kRacing;
  // Only the step from riding to down counts, so kCrashing followed by kCrashed is one crash.
  if (playerDown && !playerDown_) ++crashes_;
  playerDown_ = playerDown;
  for (int i = 1; i < kRiders; ++i) {
    kv::GameObject* rider = riders_[static_cast<size_t>(i)];
    present_[i] = rider && rider->activeInHierarchy();
    // An inactive rider keeps its last progress but takes no part in the comparisons below.
    if (!present_[i]) continue;
    progress_[i] = Constant_Init::cPlayerDistanceCrossed[static_cast<size_t>(i - 1)];
    if (auto* hit = rider->GetComponent<EnemyHitWalls>()) {
      if (hit->enemy_gotHit && !down_[i]) ++riderCrashes_;
      down_[i] = hit->enemy_gotHit;
    }
  }
  // A time of 0 means not finished, so only the first crossing is kept: three laps of 500 finish
  // at 1500.
  for (int i = 0; i < kRiders; ++i)
    if (present_[i] && finishedAt_[i] == 0 && raceDistance > 0 && progress_[i] >= raceDistance) finishedAt_[i] = now;

  // Order changes between every pair, each counted once the gainer leads by the margin.
  for (int i = 0; i < kRiders; ++i)
    for (int j = i + 1; j < kRiders; ++j) {
      if (!present_[i] || !present_[j]) continue;
      const float d = progress_[i] - progress_[j];
      // Inside the margin the old order stands. With a margin of 2, say, leads of 3, 1, -1 and -3
      // make one pass, at -3.
      const int now_ahead = d > kHysteresis ? 1 : d < -kHysteresis ? -1 : 0;
      int& was = ahead_[i][j];
      if (now_ahead != 0 && now_ahead != was) {
        // The first order seen for a pair is only noted, so the starting grid adds no passes.
        if (was != 0) {
          ++passes_;
          if (i == 0 && now_ahead > 0) ++playerPasses_;
        }
        was = now_ahead;
      }
    }
  int best = -1;
  for (int i = 0; i < kRiders; ++i)
    if (present_[i] && (best < 0 || progress_[i] > progress_[best])) best = i;
  // A leader who is no longer present is replaced without needing the margin, and the first leader
  // is not counted as a change.
  if (best >= 0 && best != leader_ && (leader_ < 0 || !present_[leader_] || progress_[best] > progress_[leader_] + kHysteresis)) {
    if (leader_ >= 0) ++leadChanges_;
    leader_ = best;
  }
}

void RaceStats::Decided(kv::World& world) {
  if (decided_) return;
  // Must run before decided_ is set, or it would return at once. It also samples nothing if the
  // state has already left the running ones; the figures are then those of the last running frame.
  Frame(world);
  decided_ = true;
  const double now = world.time().time;
  const double raceTime = std::max(now - goTime_, 1.0);
  const double speed = std::max(static_cast<double>(progress_[0]) / raceTime, 1.0);  // the player's average
  double gap = std::numeric_limits<double>::max();
  for (int i = 1; i < kRiders; ++i) {
    if (!present_[i]) continue;
    // A rival who crossed 1.5 s ago gives -1.5; one 30 behind at an average speed of 20 gives
    // +1.5. The smallest margin becomes the gap.
    const double margin = finishedAt_[i] > 0 ? -(now - finishedAt_[i]) : (progress_[0] - progress_[i]) / speed;
    gap = std::min(gap, margin);
  }
  // With no rival present the gap is 0.
  gap_ = gap == std::numeric_limits<double>::max() ? 0 : gap;
  if (auto* clock = world.FindObjectOfType<TimeScript>())
    timeLeft_ = clock->min * 60 + clock->sec + clock->monosec / 100.0;
}

std::string RaceStats::Line() const {
  char buf[200];
  std::snprintf(buf, sizeof buf, "race: passes=%d leadChanges=%d playerPasses=%d gap=%+.2f crashes=%d riderCrashes=%d",
                passes_, leadChanges_, playerPasses_, gap_, crashes_, riderCrashes_);
  std::string line = buf;
  // A negative timeLeft_ leaves the field out; a clock at 1 min, 5 sec and 25 monosec prints
  // 65.25.
  if (timeLeft_ >= 0) {
    std::snprintf(buf, sizeof buf, " timeLeft=%.2f", timeLeft_);
    line += buf;
  }
  return line;
}

}  // namespace kelvane
