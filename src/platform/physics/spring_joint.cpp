/*
 * Keeps one spring in the physics world for as long as the component is enabled. FixedUpdate
 * creates it once the bodies exist and again when its handle has gone stale; Remove drops it.
 */
#include "platform/physics/spring_joint.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"

namespace kv {

void SpringJoint::Reflect(Fields<SpringJoint>& f) {
  f.Add("connectedBody", &SpringJoint::connectedBody)
      .Add("anchor", &SpringJoint::anchor)
      .Add("connectedAnchor", &SpringJoint::connectedAnchor)
      .Add("spring", &SpringJoint::spring)
      .Add("damper", &SpringJoint::damper)
      .Add("minDistance", &SpringJoint::minDistance)
      .Add("maxDistance", &SpringJoint::maxDistance);
}

// Made (or made again, after a body was rebuilt) at the fixed step, before the physics runs.
void SpringJoint::FixedUpdate() {
  PhysicsSystem* ps = world().service<PhysicsSystem>();
  Rigidbody* own = gameObject().GetComponent<Rigidbody>();
  if (!ps || !own) return;
  phys::World& w = ps->physicsWorld();
  // The fields are copied only when the spring is made, so later edits to them do not reach a live
  // spring.
  if (joint_.IsValid() && w.IsValid(joint_)) return;
  ps->EnsureBuilt();
  phys::SpringDesc d;
  d.bodyA = ps->BodyOf(*own);
  // Without a connected body, bodyB keeps its default and is not checked below.
  if (connectedBody) d.bodyB = ps->BodyOf(*connectedBody);
  // A body that is not there yet is no error: the next fixed step tries again.
  if (!w.IsValid(d.bodyA) || (connectedBody && !w.IsValid(d.bodyB))) return;
  d.anchorA = anchor;
  d.anchorB = connectedAnchor;
  d.spring = spring;
  d.damper = damper;
  d.minDistance = minDistance;
  d.maxDistance = maxDistance;
  joint_ = w.AddSpring(d);
}

void SpringJoint::Remove() {
  if (!joint_.IsValid()) return;
  if (PhysicsSystem* ps = world().service<PhysicsSystem>()) ps->physicsWorld().RemoveSpring(joint_);
  // Clearing the handle makes a repeated Remove() do nothing.
  joint_ = {};
}

void SpringJoint::OnDisable() { Remove(); }

float SpringJoint::currentLength() const {
  PhysicsSystem* ps = world().service<PhysicsSystem>();
  // No live spring reads as length 0.
  if (!ps || !joint_.IsValid() || !ps->physicsWorld().IsValid(joint_)) return 0;
  return ps->physicsWorld().SpringLength(joint_);
}

KV_REGISTER_COMPONENT(SpringJoint)

}  // namespace kv
