// The autopilot campaign: plays the game's road from the main menu as a
// player would. It taps Play, brings the next level to the middle of the
// level list and taps it, lets the autopilot race it, then taps Next on the
// win panel (Restart on the lose panel, at most five tries a level), level
// after level until the last one. Each race prints its result line; the end
// prints "campaign: levels=N won=W stars=S".
#pragma once

#include <string>

#include "platform/runtime/runner.h"

namespace kelvane {

class Campaign {
 public:
  explicit Campaign(double raceLimit) : raceLimit_(raceLimit) {}
  // One step after each frame; false when the campaign is over.
  bool Frame(kv::Runner& r);
  // Every level won.
  bool succeeded() const { return done_ && won_ == levels_ && levels_ > 0; }

 private:
  enum class Pointer { kIdle, kMoved, kDown };
  // Presses and releases the mouse on `at` over the coming frames; false while busy.
  bool Tap(kv::Runner& r, kv::Vec2 at);
  bool InRace(kv::Runner& r);
  void Finish(kv::Runner& r, const std::string& why);

  double raceLimit_;
  int levels_ = 0;          // levels in the build
  int next_ = 1;            // the level to race next
  int tries_ = 0;           // races of the current level
  int won_ = 0;
  int sceneId_ = -1;        // the scene the last step saw
  int waitFrames_ = 0;      // frames to let a screen settle
  double raceStart_ = 0;
  bool reported_ = false;   // this race's result line is out
  bool raced_ = false;      // this race has counted down or run
  bool done_ = false;
  Pointer pointer_ = Pointer::kIdle;
  kv::Vec2 tapAt_{0};
  std::string heldKey_;     // a key pressed last frame, released this one
};

}  // namespace kelvane
