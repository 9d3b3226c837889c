// The autopilot campaign: plays the game's road from the main menu as a
// player would. It taps Play, brings the next level to the middle of the
// level list and taps it, lets the autopilot race it, then taps Next on the
// win panel (Restart on the lose panel, at most five tries a level), level
// after level until the last one. Like a player coming back to the game, it
// goes on from the saved progress: the first level whose win is not stored
// yet (level 1 on a fresh store). Each race prints its result line; the end
// prints "campaign: levels=N won=W stars=S" (N the levels it set out to win,
// W those it won, S the stars stored over every level).
#pragma once

#include <string>

#include "platform/runtime/runner.h"

namespace kelvane {

class Campaign {
 public:
  // `lastLevel`: stop once this level is won (0: the build's last level).
  explicit Campaign(double raceLimit, int lastLevel = 0) : raceLimit_(raceLimit), lastLevel_(lastLevel) {}
  // One step after each frame; false when the campaign is over.
  bool Frame(kv::Runner& r);
  // Every level it set out to win was won.
  bool succeeded() const { return done_ && !failed_; }

 private:
  enum class Pointer { kIdle, kMoved, kDown };
  // Presses and releases the mouse on `at` over the coming frames; false while busy.
  bool Tap(kv::Runner& r, kv::Vec2 at);
  bool InRace(kv::Runner& r);
  // Ends the campaign; `why` names what went wrong, empty on success.
  void Finish(kv::Runner& r, const std::string& why);
  // Where the saved progress leaves off; false if there is nothing to race.
  bool Resume(kv::Runner& r);

  double raceLimit_;
  int lastLevel_;           // as asked, then the level it stops after
  int levels_ = 0;          // levels in the build
  int first_ = 1;           // the level it resumed at
  int next_ = 1;            // the level to race next
  int tries_ = 0;           // races of the current level
  int won_ = 0;
  int sceneId_ = -1;        // the scene the last step saw
  int waitFrames_ = 0;      // frames to let a screen settle
  double raceStart_ = 0;
  bool reported_ = false;   // this race's result line is out
  bool raced_ = false;      // this race has counted down or run
  bool done_ = false;
  bool failed_ = false;
  Pointer pointer_ = Pointer::kIdle;
  kv::Vec2 tapAt_{0};
  std::string heldKey_;     // a key pressed last frame, released this one
};

}  // namespace kelvane
