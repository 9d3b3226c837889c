// The rider's controls: one small set of values per input step (each fixed
// step, and each frame in which the game clock stands still behind a pause or
// an alert). The keyboard, the gamepad, the touch buttons, the tilt, the
// autopilot and a replay write it; the bike, the jump, the rear view and the
// overlay read it. Nothing else speaks for the player.
//
// The held controls (steering, lean, brake, look back) are taken at the
// start of every input step. The presses (jump and the overlay's buttons)
// gathered during a frame act together once the frame's updates have run,
// and are kept with the frame's last input step.
#pragma once

#include <cstdint>

namespace kelvane {

struct RiderInput {
  float steer = 0;        // -1 full left .. 1 full right: what the bike steers with (the tilt on phones)
  float lean = 0;         // -1..1: the rider's lean (the steering keys, stick or buttons)
  float brake = 0;        // 0 none .. 1 full
  bool lookBack = false;  // held: the rear view
  // Pressed in the frame.
  bool jump = false;
  bool pause = false;
  bool resume = false;  // continue: the pause menu's resume, the crash alert's continue
  bool restart = false;
  bool home = false;
  bool next = false;  // the next level, from the win panel

  bool operator==(const RiderInput&) const = default;
  bool AnyPress() const { return jump || pause || resume || restart || home || next; }
  void ClearPresses() { jump = pause = resume = restart = home = next = false; }
};

// Who holds the rear view (a bit each, so one letting go does not end another's hold).
enum LookBackHold : uint8_t { kLookBackButton = 1, kLookBackKey = 2 };

struct RiderControls {
  // What the game reads: the held controls of the input step under way and
  // the presses of the last frame.
  static inline RiderInput current;
  // What the controls ask for: presses since the last frame, and the
  // autopilot's steering for the next input step.
  static inline RiderInput pending;
  static inline bool autopilot = false;    // the autopilot rides: keys, pad, touch and tilt do not steer
  static inline uint8_t lookBackHolds = 0;  // LookBackHold bits
  static inline float tilt = 0;             // the filtered sideways tilt (phones), -1.75..1.75

  static void Reset() {
    current = {};
    pending = {};
    autopilot = false;
    lookBackHolds = 0;
    tilt = 0;
  }
};

}  // namespace kelvane
