// The player's contacts with the tagged trigger volumes along the track:
// knock-out checkpoints (and the two race ends they decide), jump hurdles
// that must be jumped, speed and time pickups, and the finish volume.
//
// This is the one owner of the player's finish-volume rule: while the bike
// stays inside "End" the head-to-head order is taken and the bike control's
// lap end is raised.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Collider;
}

namespace kelvane {

class CarUserControl;
class HitWalls;

class PlayerFall : public kv::Component {
  KV_COMPONENT(PlayerFall)
 public:
  bool checkReached = false;               // inside a checkpoint stretch (entered, not yet left)
  CarUserControl* carControl = nullptr;    // own object's bike control (found at creation)
  HitWalls* hitWallsScript = nullptr;      // own object's crash handler (found at creation)

  static void Reflect(kv::Fields<PlayerFall>& f);
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerStay(kv::Collider& other) override;

 private:
  void Checkpoints(kv::GameObject& volume);
  void JumpsAndSpeed(kv::GameObject& volume);
  void TimePickups(kv::GameObject& volume);
};

}  // namespace kelvane
