// The race camera: works on the main camera of the follow rig once per
// physics step. It rolls the view with the phone's tilt (RotateCamera),
// shakes it at cruising speed, widens and narrows the field of view with
// pull-away, cruising speed, the booster and the brake, and shows the
// rear-view camera while the look-back button is held during the race.
//
// The field-of-view changes are rates, not targets: each runs while its
// condition holds and stops at its threshold, so the view settles near 55°
// when slow, near 65° when cruising, at 75° while boosted and at 45° while
// braking; pulling away widens it up to 85° once.
//
// RotateCamera turns the phone's sideways tilt into the roll angle, every frame.
#pragma once

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Camera;
class Transform;
}  // namespace kv

namespace kelvane {

class CarUserControl;

class RotateCamera : public kv::Component {
  KV_COMPONENT(RotateCamera)
 public:
  float smooth = 2.5f;      // kept for the scenes; not used
  float tiltAngle = 90.0f;  // degrees of roll per g of sideways tilt
  float tiltAroundZ = 0;    // degrees: the roll the race camera turns to, recomputed every frame

  static void Reflect(kv::Fields<RotateCamera>& f);
  void Update() override;
};

class CameraControl : public kv::Component, public CameraControlState {
  KV_COMPONENT(CameraControl)
 public:
  kv::Transform* maincamera = nullptr;        // the main camera's transform (its camera is taken at start-up)
  kv::Transform* pivot = nullptr;             // kept for the scenes; not used
  kv::Transform* rearcamera = nullptr;        // the rear-view camera object, shown while looking back
  CarUserControl* carUserScript = nullptr;    // the chosen bike (the race set-up hands it over)
  bool flag = false;                          // the pull-away widening ran; cleared once the view is below 62°
  RotateCamera* RotateCameraScript = nullptr; // the roll from the tilt

  static constexpr float kBrakeFov = 45.0f;       // degrees: braking narrows down to this
  static constexpr float kSlowFov = 55.0f;        // degrees: where the view settles when slow
  static constexpr float kCruiseFov = 65.0f;      // degrees: where it settles at cruising speed
  static constexpr float kBoostFov = 75.0f;       // degrees: the booster widens up to this
  static constexpr float kPullAwayFov = 85.0f;    // degrees: pulling away widens up to this
  static constexpr float kPullAwayDone = 83.0f;   // degrees: above this the pull-away ends
  static constexpr float kPullAwayBack = 60.0f;   // degrees: after the pull-away, narrow back down to this
  static constexpr float kPullAwayClear = 62.0f;  // degrees: below this the pull-away mark clears
  static constexpr float kRollRate = 20.0f;       // per second: share of the way to the roll target
  static constexpr float kRaceFarClip = 50000.0f; // world units: the main camera's far clip while racing

  static void Reflect(kv::Fields<CameraControl>& f);
  void Start() override;
  void FixedUpdate() override;

  // The main camera's camera component (null before start-up or without one).
  kv::Camera* mainCamera() const { return camera_; }

 private:
  void Brake(float dt);
  void RollAndShake(float dt);
  void PullAway(float dt);
  void SpeedWidening(float dt);
  void LookBack();

  kv::Camera* camera_ = nullptr;
};

}  // namespace kelvane
