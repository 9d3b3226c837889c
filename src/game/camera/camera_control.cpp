#include "game/camera/camera_control.h"

#include <glm/gtc/quaternion.hpp>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/vehicles/car_user_control.h"
#include "game/vehicles/rider_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/input/input.h"

namespace kelvane {
namespace {

// Degrees per second of the field-of-view changes, at 60 frames' worth per second.
constexpr float kWiden = 60.0f;        // pull-away widening
constexpr float kNarrow = 0.85f * 60;  // braking, the end of the pull-away, slowing down
constexpr float kSpeedWiden = 0.5f * 60;
constexpr float kSpeedNarrow = 0.8f * 60;

// Normalised linear blend of two rotations along the shorter way, t clamped to [0, 1].
kv::Quat Nlerp(const kv::Quat& a, kv::Quat b, float t) {
  t = kv::math::Clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1.0f - t) + b * t);
}

}  // namespace

// ---------------------------------------------------------------- RotateCamera

void RotateCamera::Reflect(kv::Fields<RotateCamera>& f) {
  f.Add("smooth", &RotateCamera::smooth)
      .Add("tiltAngle", &RotateCamera::tiltAngle)
      .Add("tiltAroundZ", &RotateCamera::tiltAroundZ);
}

void RotateCamera::Update() {
  // The roll answers a real tilt of the device. Without a sensor the tilt is
  // only emulated from the steering keys, and a desk screen does not turn
  // with it: rolling the view then would just tip the horizon.
  const kv::Input* in = world().service<kv::Input>();
  tiltAroundZ = in && !in->accelerometerEmulated() ? -tiltAngle * in->acceleration().x : 0.0f;
}

KV_REGISTER_COMPONENT(RotateCamera)

// ---------------------------------------------------------------- CameraControl

void CameraControl::Reflect(kv::Fields<CameraControl>& f) {
  f.Add("maincamera", &CameraControl::maincamera)
      .Add("pivot", &CameraControl::pivot)
      .Add("rearcamera", &CameraControl::rearcamera)
      .Add("carUserScript", &CameraControl::carUserScript)
      .Add("flag", &CameraControl::flag)
      .Add("RotateCameraScript", &CameraControl::RotateCameraScript);
}

void CameraControl::Start() {
  if (maincamera) camera_ = maincamera->gameObject().GetComponent<kv::Camera>();
}

void CameraControl::FixedUpdate() {
  if (!camera_ || !carUserScript) return;
  const float dt = static_cast<float>(time().deltaTime);
  Brake(dt);
  RollAndShake(dt);
  PullAway(dt);
  SpeedWidening(dt);
  LookBack();
}

void CameraControl::Brake(float dt) {
  if (CarUserControl::breakFlag && camera_->fieldOfView > kBrakeFov) camera_->fieldOfView -= dt * kNarrow;
}

void CameraControl::RollAndShake(float dt) {
  const kv::Vec3 now = maincamera->localEulerAngles();
  const float yaw = carUserScript->shakeCamera ? world().RandomValue() : now.y;
  const float roll = RotateCameraScript ? RotateCameraScript->tiltAroundZ : 0.0f;
  const kv::Quat target = kv::math::FromEuler(kv::Vec3(now.x, yaw, roll));
  maincamera->SetLocalRotation(Nlerp(maincamera->localRotation(), target, dt * kRollRate));
}

void CameraControl::PullAway(float dt) {
  float& fov = camera_->fieldOfView;
  bool& fovStart = carUserScript->fovStart;
  if (fov > kPullAwayDone) fovStart = false;
  if (fovStart && fov < kPullAwayFov) {
    fov += dt * kWiden;
    flag = true;
  } else if (!fovStart && flag && fov > kPullAwayBack) {
    fov -= dt * kNarrow;
  } else if (fov < kPullAwayClear) {
    flag = false;
  }
}

void CameraControl::SpeedWidening(float dt) {
  float& fov = camera_->fieldOfView;
  const bool booster = carUserScript->speedPower;
  const bool cruising = carUserScript->fov;
  if (!booster && !cruising && fov > kSlowFov)
    fov -= dt * kNarrow;
  else if ((booster && fov < kBoostFov) || (!booster && cruising && fov < kCruiseFov))
    fov += dt * kSpeedWiden;
  else if (!booster && fov > kSlowFov)
    fov -= dt * kSpeedNarrow;
}

void CameraControl::LookBack() {
  backCam = MonitorState::backCam;
  const bool racing = Constant_Init::gameState == GameState::kRacing;
  auto showRear = [this](bool on) {
    if (rearcamera) rearcamera->gameObject().SetActive(on);
  };
  if (backCam && racing) {
    showRear(true);
  } else if (racing && AnimationPlaying::startMainCam) {
    camera_->farClip = kRaceFarClip;
    showRear(false);
  } else if (!racing) {
    // The rear view is only possible while racing: a look-back held over
    // the finish line or into a crash must not leave it on.
    showRear(false);
  }
}

KV_REGISTER_COMPONENT(CameraControl)

}  // namespace kelvane
