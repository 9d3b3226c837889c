// The rider's controls step by step (game/state/rider_input.h): each input
// step takes the held controls (the autopilot's, a replay's, or the keys,
// pad, touch buttons and tilt), and once a frame's updates have run its
// presses act: the overlay's pause, continue, restart, home and next, the
// jump request and the rear view. A run that records keeps every step; a
// replay hands each step back in the same place. Every world the game
// assembles has it (game_assembly.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/state/rider_input.h"
#include "platform/core/subsystem.h"

namespace kv {
class Input;
class World;
}  // namespace kv

namespace kelvane {

class RaceTape;

class RiderSteps : public kv::Subsystem {
 public:
  void InputStep(kv::World& w) override;
  void AfterUpdate(kv::World& w) override;
  void SceneLoaded(kv::World& w) override;
  void Reset() { *this = RiderSteps(); }  // for a new world
  // The race's own recording, handed every step as a --record file is.
  void SetTape(RaceTape* tape) { tape_ = tape; }

  // A step as a replay keeps it: steer, lean less steer, brake (each in
  // 1/kAxisSteps), then flags (look back, a standing-still step, the presses).
  static constexpr int kFields = 4;
  static constexpr float kAxisSteps = 1024;
  using Record = std::array<int32_t, kFields>;
  static Record Encode(const RiderInput& in, bool standing);
  static RiderInput Decode(std::span<const int32_t> record);
  // The value a control takes at a step: what the encoding can hold, so that
  // a replay hands back exactly what the race rode with.
  static float Quantise(float axis);

 private:
  void Sample(const kv::Input& in, double dt);
  void Act(kv::World& w, const RiderInput& presses);

  Record last_{};                 // the last step recorded
  bool recorded_ = false;         // a step has been recorded
  bool taped_ = false;            // a step has been handed to the race's tape
  bool checkedContent_ = false;   // a replay's content hash has been compared
  RiderInput replayed_;           // a replay's look back and presses of the steps given this frame
  bool lookBack_ = false;         // the rear view as last handed on
  RaceTape* tape_ = nullptr;
};

}  // namespace kelvane
