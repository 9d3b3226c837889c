// What the route tracker and the bike control need from the player's crash
// handling: whether a crash is being handled, whether the camera shakes for
// it, whether a put-back may start, and a way to ask for one. The crash
// handler on the player's bike (HitWalls) provides it.
#pragma once

namespace kelvane {

class PlayerRecovery {
 public:
  virtual ~PlayerRecovery() = default;
  virtual bool isCrashed() const = 0;    // a crash is under way
  virtual bool cameraShake() const = 0;  // from the crash until the doors close
  virtual bool canRespawn() const = 0;   // no put-back is under way
  virtual void RequestRespawn() = 0;     // put the player back on the route
};

}  // namespace kelvane
