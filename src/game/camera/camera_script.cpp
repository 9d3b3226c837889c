/*
 * Turns a menu camera a little each frame and lets trigger contacts choose which behaviour does
 * the turning. The moving components act on their own transform and scale their speed by the frame
 * time, so the pace does not depend on the frame rate. The switch components move nothing
 * themselves: on a tagged contact they pass their two behaviours and their flag to Hand, which
 * enables or disables them.
 */
#include "game/camera/camera_script.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/components.h"

namespace kelvane {
namespace {

// The switch both menu cameras share.
void Hand(kv::Component* orbit, kv::Component* second, bool toSecond) {
  // Either behaviour may be null. With the flag down only the second one is touched: the orbit is
  // not enabled again here.
  if (toSecond) {
    if (orbit) orbit->SetEnabled(false);
    if (second) second->SetEnabled(true);
  } else if (second) {
    second->SetEnabled(false);
  }
}

}  // namespace

// ---------------------------------------------------------------- orbits

void RotateAroundAnObjectScript::Reflect(kv::Fields<RotateAroundAnObjectScript>& f) {
  f.Add("target", &RotateAroundAnObjectScript::target)
      .Add("speed", &RotateAroundAnObjectScript::speed)
      .Add("lookAtTarget", &RotateAroundAnObjectScript::lookAtTarget);
}

void RotateAroundAnObjectScript::Update() {
  if (!target) return;
  // The point is read once, so the turn and the look use the same position.
  const kv::Vec3 at = target->position();
  // At 20 degrees per second a frame of 0.02 s turns 0.4 degrees, a full circle in 18 s. The look
  // comes after the move because the direction to the target depends on the new position.
  transform().RotateAround(at, kv::math::kUp, speed * static_cast<float>(time().deltaTime));
  if (lookAtTarget) transform().LookAt(at);
}

KV_REGISTER_COMPONENT(RotateAroundAnObjectScript)

void RotateAroundScript::Reflect(kv::Fields<RotateAroundScript>& f) {
  f.Add("center", &RotateAroundScript::center)
      .Add("speed", &RotateAroundScript::speed)
      .Add("lookAtCenter", &RotateAroundScript::lookAtCenter);
}

void RotateAroundScript::Update() {
  transform().RotateAround(center, kv::math::kUp, speed * static_cast<float>(time().deltaTime));
  if (lookAtCenter) transform().LookAt(center);
}

KV_REGISTER_COMPONENT(RotateAroundScript)

void Rotate_CamerScript::Reflect(kv::Fields<Rotate_CamerScript>& f) { f.Add("speed", &Rotate_CamerScript::speed); }

void Rotate_CamerScript::Update() {
  // Turning about the world's up axis keeps a tilted camera at the same pitch; about its own up
  // axis the horizon would tip.
  transform().Rotate(kv::Vec3(0, speed * static_cast<float>(time().deltaTime), 0), kv::Space::kWorld);
}

KV_REGISTER_COMPONENT(Rotate_CamerScript)

// ---------------------------------------------------------------- switches

void CameraScript::Reflect(kv::Fields<CameraScript>& f) {
  f.Add("rotateAroundAnObjectScript", &CameraScript::rotateAroundAnObjectScript)
      .Add("rotate_CamerScript", &CameraScript::rotate_CamerScript)
      .Add("toEnabledRotateCamerFlag", &CameraScript::toEnabledRotateCamerFlag);
}

void CameraScript::OnTriggerEnter(kv::Collider& other) {
  if (other.gameObject().CompareTag("Terrain")) Hand(rotateAroundAnObjectScript, rotate_CamerScript, toEnabledRotateCamerFlag);
}

// The exit only changes the flag; the behaviours stay as they are until the next matching entry
// reads it.
void CameraScript::OnTriggerExit(kv::Collider& other) {
  if (other.gameObject().CompareTag("Collider")) toEnabledRotateCamerFlag = false;
}

KV_REGISTER_COMPONENT(CameraScript)

void CamerScript::Reflect(kv::Fields<CamerScript>& f) {
  f.Add("rotateAroundScript", &CamerScript::rotateAroundScript)
      .Add("rotate_CamerScript", &CamerScript::rotate_CamerScript)
      .Add("toEnabledRotateCamerFlag", &CamerScript::toEnabledRotateCamerFlag);
}

void CamerScript::OnTriggerEnter(kv::Collider& other) {
  const kv::GameObject& o = other.gameObject();
  if (o.CompareTag("Terrain") || o.CompareTag("Collider"))
    Hand(rotateAroundScript, rotate_CamerScript, toEnabledRotateCamerFlag);
}

void CamerScript::OnTriggerExit(kv::Collider& other) {
  if (other.gameObject().CompareTag("Collider")) toEnabledRotateCamerFlag = false;
}

KV_REGISTER_COMPONENT(CamerScript)

}  // namespace kelvane
