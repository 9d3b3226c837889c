// A level scene the way a player meets it: the shared overlay "Essential"
// first, then "level_N" in its place, with the input and physics services,
// so that the bikes, the riders, the trackers and the timers all run for real.
#pragma once

#include <functional>
#include <string>

#include "support/game_harness.h"

namespace kelvane {
class WaypointProgressTracker;
}  // namespace kelvane

namespace kvtest {

class LevelTest : public RaceTest {
 protected:
  LevelTest();

  // "Essential" and one frame of it (the menu's road), then the level in its
  // place. Store settings the overlay reads at its start go in before.
  void Open(int level);
  kv::GameObject* Player() { return world.Find("PlayerCar"); }
  kelvane::WaypointProgressTracker* PlayerTracker();
  // Takes the riders out of the race; their progress slots are then the test's.
  void ParkRiders();

  // Whole fixed steps, one per frame, until `done` (true) or `maxSeconds` of
  // game time (false). `eachTick` runs after every step.
  bool TicksUntil(const std::function<bool()>& done, double maxSeconds,
                  const std::function<void()>& eachTick = nullptr);
  // The same with the autopilot riding the player's bike, continuing after
  // every crash as a player would. Nothing helps a stuck bike along.
  bool Ride(const std::function<bool()>& done, double maxSeconds, const std::function<void()>& eachTick = nullptr);
  // Frames of 1/60 s up to game time `t`.
  void FramesUntilTime(double t) {
    while (world.time().time < t) Frames(1);
  }
  // Puts the bike on the route at distance `d`, facing along it (or against it).
  void PlaceBike(float d, bool facingBack = false);

  int OneShots();  // one-shots started on the music player's effects channel

};

bool Racing();  // the race state is 0
bool Decided();  // the race state is won or lost

}  // namespace kvtest
