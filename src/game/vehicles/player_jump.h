// The player's jump and the ground-contact flag.
//
// PlayerJump: a jump is a timed animation with an effect. While `jumpFlag` is
// set the bike passes jump hurdles and collects jump-only pickups. The
// rider's jump press (RiderControls, from the jump button, its key or the
// autopilot) made while no jump is under way and jumping is allowed
// (`jumpCondition`, from the bike) becomes a request (`jumpButton`) that
// waits until it may start; then the rider plays "JUMP_1", then "RIDING", and
// 0.1 s of landing later the jump is over.
//
// OnGround: set while some trigger contact tagged "Ground" is inside its
// object's colliders.
#pragma once

#include <cstdint>
#include <vector>

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class Collider;
class Transform;
}  // namespace kv

namespace kelvane {

class PlayerJump : public kv::Component, public PlayerJumpState {
  KV_COMPONENT(PlayerJump)
 public:
  kv::TemplateRef jumpEffect;  // spawned on the bike at each jump

  static constexpr double kLanding = 0.1;  // seconds from the end of the clip to the end of the jump

  static void Reflect(kv::Fields<PlayerJump>& f);
  void Start() override;
  void Update() override;
  // The pointer hooks of the old on-screen button; the jump goes through the
  // race's button handler now.
  void OnPointerDown() {}
  void OnPointerUp() {}

 private:
  kv::Routine Jump();
  kv::Routine Land();
};

class OnGround : public kv::Component {
  KV_COMPONENT(OnGround)
 public:
  bool onGround = false;         // a "Ground" trigger contact is inside
  kv::Transform* car = nullptr;  // kept for the scenes; not used

  static void Reflect(kv::Fields<OnGround>& f);
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerExit(kv::Collider& other) override;
  void OnDisable() override;

 private:
  std::vector<kv::Collider*> inside_;  // "Ground" colliders in contact
};

}  // namespace kelvane
