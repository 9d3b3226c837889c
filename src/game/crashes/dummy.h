// The rear-view flag of the old look-back button: true from a player crash
// until the put-back completes; the button ignores presses while it is set.
#pragma once

namespace kelvane {

class dummy {
 public:
  static inline bool playerGotHit = false;
};

}  // namespace kelvane
