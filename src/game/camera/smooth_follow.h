// Two generic smooth-follow cameras: each late frame the camera swings round
// to the target's heading and eases to a height above it, stays `distance`
// behind it along that heading and looks at it. SmoothFollowf can also
// look at the target from the front (takingReverse) and turns the screen
// to landscape-left when asked to.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kv {
class Transform;
}

namespace kelvane {

// The working values of one follow step, kept on the component for the scene.
struct SmoothFollowStep {
  float wantedRotationAngle = 0;   // degrees of yaw the camera swings to
  float wantedHeight = 0;          // world units: the height the camera eases to
  float currentRotationAngle = 0;  // degrees of yaw this frame
  float currentHeight = 0;         // world units, this frame
  kv::Quat currentRotation{1, 0, 0, 0};  // the yaw of this frame as a rotation
};

class SmoothFollowf : public kv::Component, public SmoothFollowStep {
  KV_COMPONENT(SmoothFollowf)
 public:
  kv::Transform* target = nullptr;  // what to follow
  float distance = 7.0f;            // world units behind the target, along the ground
  float height = 5.0f;              // world units above the target
  float heightDamping = 2.0f;       // per second: how fast the height eases in
  float rotationDamping = 3.0f;     // per second: how fast the yaw swings round
  bool takingReverse = false;       // look at the target from the front

  static void Reflect(kv::Fields<SmoothFollowf>& f);
  void LateUpdate() override;
  // Turns the screen to landscape-left.
  void Active();
};

class SmoothFollow_old : public kv::Component, public SmoothFollowStep {
  KV_COMPONENT(SmoothFollow_old)
 public:
  kv::Transform* target = nullptr;  // what to follow
  float distance = 3.0f;            // world units behind the target, along the ground
  float height = 8.0f;              // world units above the target
  float heightDamping = 2.0f;       // per second: how fast the height eases in
  float rotationDamping = 3.0f;     // per second: how fast the yaw swings round

  static void Reflect(kv::Fields<SmoothFollow_old>& f);
  void LateUpdate() override;
};

}  // namespace kelvane
