// The race's own recording. From the load of a level (a scene with a ghost
// recorder) the game keeps what a replay needs to ride that race again: the
// rider's controls of every input step (handed over by RiderSteps), every
// frame's length, and how the race began (the world's clock, the random
// generator as it stood before the level was built, the screen, whether the
// level was opened over the race overlay as from the menus). It costs a few
// bytes a step, and the level's best run is kept from it (ghost_files.h).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>

#include "platform/core/subsystem.h"
#include "platform/runtime/replay.h"

namespace kv {
class World;
}

namespace kelvane {

class RaceTape : public kv::Subsystem {
 public:
  void BeginFrame(kv::World& w) override;
  void AfterLateUpdate(kv::World& w) override;
  void SceneLoaded(kv::World& w) override;
  // For a new world: no race taped, the generator as `w` was seeded.
  void Start(kv::World& w);

  // The rider's controls of an input step, and the presses that came later in its frame.
  void Record(std::span<const int32_t> step) {
    if (tape_) tape_->Record(step);
  }
  void AmendLast(std::span<const int32_t> step) {
    if (tape_) tape_->AmendLast(step);
  }
  bool taping() const { return tape_.has_value(); }
  // The race so far as a replay; null when this scene is no race.
  const kv::ReplayData* race() const { return tape_ ? &tape_->data() : nullptr; }
  // The level was opened with the race overlay already there (from the menus).
  bool overOverlay() const { return overOverlay_; }

 private:
  std::optional<kv::ReplayRecorder> tape_;
  int sceneId_ = -1;            // the active scene the tape belongs to
  bool begun_ = false;          // that scene's race is taped
  std::mt19937 random_;         // the world's generator at the end of the last frame: a load's start
  bool overlayBefore_ = false;  // the overlay was there at the end of the last frame
  bool overOverlay_ = false;
};

// A replay of a kept race puts back how the race began: the overlay loaded
// first when the race was opened over it, then the clock and the random
// generator. Called before the replay's first scene loads; nothing to do for
// a replay that began with its process.
void PrepareReplayedRace(kv::World& world);
// Once the replay's level is built: the race's laps as they were.
void FinishReplayedRaceLoad(kv::World& world);

}  // namespace kelvane
