/*
 * Raises the shared look-back flag only while racing but clears it in any state, so releasing
 * after the race still resets it.
 */
#include "game/camera/rear_camera.h"

#include "game/camera/camera_control.h"
#include "game/state/constant_init.h"

namespace kelvane {

void RearCamera::Reflect(kv::Fields<RearCamera>& f) { ReflectCommon(f); }

void RearCamera::OnButtonHold() {
  if (Constant_Init::gameState == GameState::kRacing) CameraControl::backCam = true;
}

void RearCamera::OnButtonUp() { CameraControl::backCam = false; }

KV_REGISTER_COMPONENT(RearCamera)

}  // namespace kelvane
