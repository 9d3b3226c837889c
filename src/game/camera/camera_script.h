// The menu camera: small orbiting behaviours, and two trigger-driven
// switches that hand the camera from its orbit to a second behaviour when it
// reaches the terrain.
//
//   RotateAroundAnObjectScript  orbits a target object, looking at it
//   RotateAroundScript          orbits a fixed point, looking at it
//   Rotate_CamerScript          pans the camera round in place
//
// CameraScript: entering a trigger tagged "Terrain" switches the orbit off
// and the second behaviour on while toEnabledRotateCamerFlag holds, and
// otherwise switches the second behaviour off; leaving one tagged
// "Collider" clears the flag. CamerScript does the same and also reacts to
// entering "Collider". The camera object needs a collider of its own to
// get these callbacks.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kv {
class Collider;
class Transform;
}  // namespace kv

namespace kelvane {

class RotateAroundAnObjectScript : public kv::Component {
  KV_COMPONENT(RotateAroundAnObjectScript)
 public:
  kv::Transform* target = nullptr;  // what to orbit
  float speed = 20.0f;              // degrees per second about world up (above 0: clockwise seen from above)
  bool lookAtTarget = true;         // keep the target in the middle of the view

  static void Reflect(kv::Fields<RotateAroundAnObjectScript>& f);
  void Update() override;
};

class RotateAroundScript : public kv::Component {
  KV_COMPONENT(RotateAroundScript)
 public:
  kv::Vec3 center{0};    // world position to orbit
  float speed = 20.0f;   // degrees per second about world up
  bool lookAtCenter = true;  // keep the centre in the middle of the view

  static void Reflect(kv::Fields<RotateAroundScript>& f);
  void Update() override;
};

class Rotate_CamerScript : public kv::Component {
  KV_COMPONENT(Rotate_CamerScript)
 public:
  float speed = 10.0f;  // degrees per second of yaw, turning in place about world up

  static void Reflect(kv::Fields<Rotate_CamerScript>& f);
  void Update() override;
};

class CameraScript : public kv::Component {
  KV_COMPONENT(CameraScript)
 public:
  RotateAroundAnObjectScript* rotateAroundAnObjectScript = nullptr;  // the orbit
  Rotate_CamerScript* rotate_CamerScript = nullptr;                  // the second behaviour
  bool toEnabledRotateCamerFlag = false;  // reaching the terrain hands over to the second behaviour

  static void Reflect(kv::Fields<CameraScript>& f);
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerExit(kv::Collider& other) override;
};

class CamerScript : public kv::Component {
  KV_COMPONENT(CamerScript)
 public:
  RotateAroundScript* rotateAroundScript = nullptr;   // the orbit
  Rotate_CamerScript* rotate_CamerScript = nullptr;  // the second behaviour
  bool toEnabledRotateCamerFlag = true;   // reaching the terrain hands over to the second behaviour

  static void Reflect(kv::Fields<CamerScript>& f);
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerExit(kv::Collider& other) override;
};

}  // namespace kelvane
