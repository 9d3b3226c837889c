// Who has reached which knock-out checkpoint, and in what order. Each rider
// counts its own checkpoints, so a leader already at the next checkpoint is
// never taken for a late arrival at the one before it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

struct KnockOutState {
  static constexpr int32_t kPlayer = -1;  // rider index of the player's bike; 0..3 the computer riders
  // Per checkpoint in race order (the first one reached is 0): the riders in the order they arrived.
  static inline std::vector<std::vector<int32_t>> arrivals;
  // Per checkpoint: the name of the volume it is (untagged once it has knocked a rider out).
  static inline std::vector<std::string> volumes;
  // Checkpoints each rider has reached: element rider + 1 (the player first).
  static inline std::array<int32_t, 5> reached{};

  static void Reset() {
    arrivals.clear();
    volumes.clear();
    reached = {};
  }
};

}  // namespace kelvane
