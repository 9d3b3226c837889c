// A scripted keyboard rider for the player's bike: it plays the race the way
// a person at a keyboard does, with key presses only. It looks at the road
// ahead along the route of whatever track the level has, and acts on what it
// saw a reaction time ago: 12 to 22 times a second (varied by its own seed)
// it presses or lets go of the steering keys (D / A), feathering them in
// gentle bends and holding them in sharp ones, and of the brake (S). On the
// crash alert it presses Return to continue. It never touches an analog
// axis, the bike or the race state.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <random>

#include "platform/core/math.h"

namespace kv {
class Input;
class World;
}  // namespace kv

namespace kelvane {
class CarController;
class WaypointProgressTracker;
}  // namespace kelvane

namespace kvtest {

class KeyDriver {
 public:
  KeyDriver(kv::World& world, uint32_t seed);

  // One frame's look at the race: call after each frame.
  void Frame();

  int presses() const { return presses_; }            // key downs of the steering and brake keys
  int glances() const { return glances_; }            // times it acted
  double drivenSeconds() const { return driven_; }    // game seconds it rode a running race
  double PressesPerSecond() const { return driven_ > 0 ? presses_ / driven_ : 0; }
  double GlancesPerSecond() const { return driven_ > 0 ? glances_ / driven_ : 0; }

 private:
  void Look();
  void Glance();
  void Hold(uint16_t key, bool down);
  bool BrakeWanted(float speed) const;

  kv::World& world_;
  std::mt19937 random_;
  kv::Input* input_ = nullptr;
  double nextGlance_ = 0;  // game time of the next look
  bool right_ = false, left_ = false, brake_ = false, enter_ = false;
  std::deque<std::pair<double, float>> seen_;  // game time, degrees off the aim point (+ right)
  double reaction_ = 0.15;                      // seconds from seeing to pressing
  float feather_ = 0;                           // share of the steering key owed, carried from glance to glance
  int presses_ = 0;
  int glances_ = 0;
  double driven_ = 0;
  double lastTime_ = -1;
};

}  // namespace kvtest
