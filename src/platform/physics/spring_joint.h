// A spring between this object's rigid body and another body, or a point in
// the world: it pulls when the anchors are farther apart than maxDistance
// and pushes when closer than minDistance.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_types.h"

namespace kv {

class Rigidbody;

class SpringJoint : public Component {
  KV_COMPONENT(SpringJoint)
 public:
  Rigidbody* connectedBody = nullptr;  // null: the spring holds on to connectedAnchor in the world
  Vec3 anchor{0};                      // metres, local to this body
  Vec3 connectedAnchor{0};             // metres, local to the connected body, or a world point
  float spring = 100.0f;               // newtons per metre
  float damper = 10.0f;                // newton seconds per metre
  float minDistance = 0.0f;            // metres
  float maxDistance = 0.0f;            // metres

  static void Reflect(Fields<SpringJoint>& f);
  void FixedUpdate() override;
  void OnDisable() override;
  // Current distance between the anchors in metres; 0 before the spring exists.
  float currentLength() const;

 private:
  void Remove();
  phys::JointId joint_;
};

}  // namespace kv
