// The kit's automatic follow camera rig. The rig object sits where the camera
// should be: behind and above the target, turned to the way the target is
// travelling (to its facing when it is slow), looking a little ahead of it.
// Put the camera ("Main Camera", tagged "MainCamera") on the rig object or on
// a child at the rig's origin.
//
// The rig is carried along with the target's ground motion, so the set
// distance holds at any speed; what is damped is the swing round to a new
// heading (rotationDamping) and the rest of the way to the wanted place
// (positionDamping), heights included. It never drops below the target's
// height plus minHeightAboveTarget.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kv {
class Camera;
class Transform;
}  // namespace kv

namespace kelvane {

// AutoCam::updateType: when the rig follows.
namespace FollowUpdate {
inline constexpr int32_t kFixedUpdate = 0;  // in the fixed step, in time with physics-driven targets
inline constexpr int32_t kLateUpdate = 1;   // once a frame, after everything else moved
inline constexpr int32_t kManual = 2;       // only when FollowTarget is called
}  // namespace FollowUpdate

class AutoCam : public kv::Component {
  KV_COMPONENT(AutoCam)
 public:
  kv::Transform* target = nullptr;                 // what to follow (the race set-up sets the chosen bike)
  bool autoTargetPlayer = true;                    // with no target, follow the object tagged "Player"
  int32_t updateType = FollowUpdate::kLateUpdate;  // 0 fixed step, 1 late frame, 2 manual (FollowUpdate)
  float distance = 6.0f;                           // world units behind the target, along the ground
  float height = 2.5f;                             // world units above the target
  float lookAhead = 3.0f;                          // world units ahead of the target the view aims at
  float lookHeight = 1.0f;                         // world units above the target the view aims at
  float positionDamping = 6.0f;                    // per second: how fast the rig closes on its place
  float rotationDamping = 4.0f;                    // per second: how fast the rig swings round to the heading
  float headingSpeed = 2.0f;                       // world units per second: slower than this, follow the facing
  float minHeightAboveTarget = 0.3f;               // world units: the rig's floor, over the target's height

  static void Reflect(kv::Fields<AutoCam>& f);
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // Follows another target from the next step on, jumping straight to it.
  void SetTarget(kv::Transform* t);
  // One follow step of dt seconds.
  void FollowTarget(float dt);
  // The rig's camera: on the rig object or a child; null if there is none.
  kv::Camera* camera() const;
  // The target's velocity as the rig measured it, world units per second.
  const kv::Vec3& targetVelocity() const { return velocity_; }
  // The heading the rig trails, a level unit vector.
  kv::Vec3 heading() const;

 private:
  kv::Transform* followed_ = nullptr;  // the target of the last step: a new one is jumped to
  kv::Vec3 lastTargetPosition_{0};
  kv::Vec3 velocity_{0};
  float yaw_ = 0;  // degrees of the heading about world up, 0 = +z
  bool snap_ = true;
};

}  // namespace kelvane
