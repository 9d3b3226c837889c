/*
 * Works out a target's motion from how far it moved between steps, turns that into a damped yaw,
 * and places the rig behind the target along that yaw. FixedUpdate and LateUpdate both lead to
 * FollowTarget, and updateType lets at most one of them through. snap_ links the steps: Start,
 * SetTarget or a changed target sets it, and the next completed follow step skips the damping and
 * clears it.
 */
#include "game/vehicles/kit/auto_cam.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"

namespace kelvane {
namespace {

constexpr float kDegrees = 57.29578f;

// The share of the remaining way covered in dt at `rate` per second; 1 (a jump) for no damping.
float Blend(float rate, float dt) { return rate > 0 ? 1.0f - std::exp(-rate * dt) : 1.0f; }

// x comes first in atan2, so +z gives 0 and +x gives 90 degrees, the same convention heading()
// reverses.
float YawOf(const kv::Vec3& v) { return std::atan2(v.x, v.z) * kDegrees; }

}  // namespace

void AutoCam::Reflect(kv::Fields<AutoCam>& f) {
  f.Add("target", &AutoCam::target)
      .Add("autoTargetPlayer", &AutoCam::autoTargetPlayer)
      .Add("updateType", &AutoCam::updateType).Range(0, 2)
      .Add("distance", &AutoCam::distance)
      .Add("height", &AutoCam::height)
      .Add("lookAhead", &AutoCam::lookAhead)
      .Add("lookHeight", &AutoCam::lookHeight)
      .Add("positionDamping", &AutoCam::positionDamping)
      .Add("rotationDamping", &AutoCam::rotationDamping)
      .Add("headingSpeed", &AutoCam::headingSpeed)
      .Add("minHeightAboveTarget", &AutoCam::minHeightAboveTarget);
}

void AutoCam::Start() { snap_ = true; }

void AutoCam::FixedUpdate() {
  if (updateType == FollowUpdate::kFixedUpdate) FollowTarget(static_cast<float>(time().deltaTime));
}

void AutoCam::LateUpdate() {
  if (updateType == FollowUpdate::kLateUpdate) FollowTarget(static_cast<float>(time().deltaTime));
}

void AutoCam::SetTarget(kv::Transform* t) {
  target = t;
  snap_ = true;
}

kv::Camera* AutoCam::camera() const { return gameObject().GetComponentInChildren<kv::Camera>(); }

kv::Vec3 AutoCam::heading() const {
  const float r = yaw_ / kDegrees;
  return {std::sin(r), 0.0f, std::cos(r)};
}

void AutoCam::FollowTarget(float dt) {
  if (target && target->gameObject().isDestroyed()) target = nullptr;
  if (!target && autoTargetPlayer)
    if (kv::GameObject* player = world().FindWithTag("Player")) target = &player->transform();
  if (!target) return;
  // Catches a target written straight to the public field, which does not pass through SetTarget.
  if (target != followed_) {
    followed_ = target;
    snap_ = true;
  }
  // The velocity below divides by dt; a snap may go on because it uses no dt.
  if (dt <= 0 && !snap_) return;  // paused

  const kv::Vec3 at = target->position();
  const kv::Vec3 moved = snap_ ? kv::Vec3(0) : at - lastTargetPosition_;
  velocity_ = snap_ ? kv::Vec3(0) : moved / dt;
  lastTargetPosition_ = at;

  // The heading: where it travels, or where it faces when slow.
  float wantYaw = yaw_;
  const kv::Vec3 ground(velocity_.x, 0.0f, velocity_.z);
  const kv::Vec3 facing = target->forward();
  if (glm::length(ground) > headingSpeed)
    wantYaw = YawOf(ground);
  else if (facing.x * facing.x + facing.z * facing.z > 1e-6f)
    wantYaw = YawOf(facing);
  // Turns the short way round: from 350 towards 10 degrees it adds a share of +20. At rate 4 and
  // dt 0.02 that share is about 0.077.
  yaw_ = snap_ ? wantYaw : yaw_ + kv::math::DeltaAngle(yaw_, wantYaw) * Blend(rotationDamping, dt);
  const kv::Vec3 dir = heading();

  const kv::Vec3 wanted = at - dir * distance + kv::math::kUp * height;
  kv::Vec3 pos = wanted;
  if (!snap_) {
    // Height is left out of the carry, so bumps reach the rig only through the damped Lerp.
    pos = transform().position() + kv::Vec3(moved.x, 0.0f, moved.z);  // carried along the ground
    pos = kv::math::Lerp(pos, wanted, Blend(positionDamping, dt));
  }
  pos.y = std::max(pos.y, at.y + minHeightAboveTarget);

  const kv::Vec3 aim = at + dir * lookAhead + kv::math::kUp * lookHeight;
  kv::Quat rot = transform().rotation();
  // With the aim point on top of the rig there is no direction to look in, so the old rotation
  // stays.
  if (glm::length(aim - pos) > 1e-4f) rot = kv::math::LookRotation(aim - pos);
  transform().SetPositionAndRotation(pos, rot);
  snap_ = false;
}

KV_REGISTER_COMPONENT(AutoCam)

}  // namespace kelvane
