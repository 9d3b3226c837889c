// What the route tracker needs from the player's crash handling: whether a
// crash is being handled, whether a put-back may start, and a way to ask
// for one. The crash handler on the player's bike provides it.
#pragma once

namespace kelvane {

class PlayerRecovery {
 public:
  virtual ~PlayerRecovery() = default;
  virtual bool crashed() const = 0;       // a crash is under way
  virtual bool checkRespawn() const = 0;  // no put-back is under way
  virtual void RequestRespawn() = 0;      // put the player back on the route
};

}  // namespace kelvane
