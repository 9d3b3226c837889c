#include "game/vehicles/player_jump.h"

#include <algorithm>

#include "game/state/rider_input.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"

namespace kelvane {

// ---------------------------------------------------------------- PlayerJump

void PlayerJump::Reflect(kv::Fields<PlayerJump>& f) { f.Add("jumpEffect", &PlayerJump::jumpEffect); }

void PlayerJump::Start() {
  jumpFlag = false;
  jumpCondition = false;
  isJumped = 0;
}

void PlayerJump::Update() {
  // The rider's jump press counts where a jump may start; a request (the
  // press came while jumping was allowed) waits until no jump is under way.
  if (RiderControls::current.jump && !jumpFlag && jumpCondition) jumpButton = true;
  if (jumpButton && !jumpFlag && jumpCondition) {
    jumpButton = false;
    isJumped = 1;
  }
  if (isJumped == 1) {
    StartCoroutine(Jump());
    isJumped = 0;
  } else if (isJumped == 2) {
    StartCoroutine(Land());
    isJumped = 0;
  }
}

kv::Routine PlayerJump::Jump() {
  jumpFlag = true;
  if (jumpEffect) world().Instantiate(jumpEffect, transform().position(), kv::Quat{1, 0, 0, 0}, &transform());
  kv::Animation* anim = gameObject().GetComponentInChildren<kv::Animation>(true);
  kv::AnimationState* clip = anim ? anim->State("JUMP_1") : nullptr;
  if (clip) anim->Play("JUMP_1");
  co_await kv::WaitForSeconds(clip ? clip->length() : 0.0);
  if (anim) anim->Play("RIDING");
  isJumped = 2;
}

kv::Routine PlayerJump::Land() {
  co_await kv::WaitForSeconds(kLanding);
  jumpFlag = false;
}

KV_REGISTER_COMPONENT(PlayerJump)

// ---------------------------------------------------------------- OnGround

void OnGround::Reflect(kv::Fields<OnGround>& f) { f.Add("onGround", &OnGround::onGround).Add("car", &OnGround::car); }

// Counted per collider, so that riding from one ground piece onto the next
// (the new contact starting before the old one ends) keeps the flag set.
void OnGround::OnTriggerEnter(kv::Collider& other) {
  if (!other.gameObject().CompareTag("Ground")) return;
  if (std::find(inside_.begin(), inside_.end(), &other) == inside_.end()) inside_.push_back(&other);
  onGround = true;
}

void OnGround::OnTriggerExit(kv::Collider& other) {
  if (!other.gameObject().CompareTag("Ground")) return;
  inside_.erase(std::remove(inside_.begin(), inside_.end(), &other), inside_.end());
  onGround = !inside_.empty();
}

void OnGround::OnDisable() { inside_.clear(); }

KV_REGISTER_COMPONENT(OnGround)

}  // namespace kelvane
