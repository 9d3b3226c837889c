/*
 * Eases a camera's yaw and height towards a target and places it at a fixed distance. Both
 * components pass their settings to Follow in the late update, and it leaves its working values in
 * the SmoothFollowStep they inherit. The easing starts from the camera's own transform each frame,
 * so anything else that moves the camera shifts the next step.
 */
#include "game/camera/smooth_follow.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace kelvane {
namespace {

// Filled by position in braces, so the field order must match both callers; swapped floats would
// still compile.
struct FollowSettings {
  float distance, height, heightDamping, rotationDamping;  // as on the components
  float yawOffset;                                         // degrees added to the target's yaw
};

// One follow step of `dt` seconds for `camera` behind `target`.
void Follow(kv::Transform& camera, const kv::Transform& target, const FollowSettings& s, float dt,
            SmoothFollowStep& w) {
  w.wantedRotationAngle = target.eulerAngles().y + s.yawOffset;
  w.wantedHeight = target.position().y + s.height;
  w.currentRotationAngle = camera.eulerAngles().y;
  w.currentHeight = camera.position().y;

  // Along the shorter arc.
  const float t = kv::math::Clamp01(s.rotationDamping * dt);
  // From 350 to 10 degrees the difference is +20, not -340; with damping 3 and a 0.02 s frame the
  // yaw becomes 351.2. The clamp on t stops a long frame from swinging past the target.
  w.currentRotationAngle += kv::math::DeltaAngle(w.currentRotationAngle, w.wantedRotationAngle) * t;
  w.currentHeight = kv::math::Lerp(w.currentHeight, w.wantedHeight, s.heightDamping * dt);
  w.currentRotation = kv::math::FromEuler(kv::Vec3(0, w.currentRotationAngle, 0));

  // The rotation holds yaw only, so the offset is level and the distance is not eased. The eased
  // height then replaces y, and the look comes last because it needs the final position.
  kv::Vec3 p = target.position() - w.currentRotation * kv::math::kForward * s.distance;
  p.y = w.currentHeight;
  camera.SetPosition(p);
  camera.LookAt(target);
}

}  // namespace

// ---------------------------------------------------------------- SmoothFollowf

void SmoothFollowf::Reflect(kv::Fields<SmoothFollowf>& f) {
  f.Add("target", &SmoothFollowf::target)
      .Add("distance", &SmoothFollowf::distance)
      .Add("height", &SmoothFollowf::height)
      .Add("heightDamping", &SmoothFollowf::heightDamping)
      .Add("rotationDamping", &SmoothFollowf::rotationDamping)
      .Add("takingReverse", &SmoothFollowf::takingReverse);
}

void SmoothFollowf::LateUpdate() {
  if (!target) return;
  // Reversing adds 180 degrees to the wanted yaw, so the camera swings round to the front
  // gradually instead of jumping.
  Follow(transform(), *target, {distance, height, heightDamping, rotationDamping, takingReverse ? 180.0f : 0.0f},
         static_cast<float>(time().deltaTime), *this);
}

void SmoothFollowf::Active() {
  if (kv::Input* in = world().service<kv::Input>()) in->SetScreenOrientation(kv::Orientation::kLandscapeLeft);
}

KV_REGISTER_COMPONENT(SmoothFollowf)

// ---------------------------------------------------------------- SmoothFollow_old

void SmoothFollow_old::Reflect(kv::Fields<SmoothFollow_old>& f) {
  f.Add("target", &SmoothFollow_old::target)
      .Add("distance", &SmoothFollow_old::distance)
      .Add("height", &SmoothFollow_old::height)
      .Add("heightDamping", &SmoothFollow_old::heightDamping)
      .Add("rotationDamping", &SmoothFollow_old::rotationDamping);
}

void SmoothFollow_old::LateUpdate() {
  if (!target) return;
  Follow(transform(), *target, {distance, height, heightDamping, rotationDamping, 0.0f},
         static_cast<float>(time().deltaTime), *this);
}

KV_REGISTER_COMPONENT(SmoothFollow_old)

}  // namespace kelvane
