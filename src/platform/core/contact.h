// What trigger and collision callbacks receive. The physics layer fills these
// in during its step; the world dispatches them after the step.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace kv {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
  Vec3 point{0};    // world position, in world units
  Vec3 normal{0};   // unit normal pointing towards the receiver
  float separation = 0;  // in world units (negative when penetrating)
};

struct Collision {
  GameObject* gameObject = nullptr;  // the other object
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other body, if any
  Vec3 relativeVelocity{0};          // in world units per second
  Vec3 impulse{0};                   // total impulse of the contact, in newton seconds
  std::vector<ContactPoint> contacts;
};

enum class ContactKind { kTriggerEnter, kTriggerStay, kTriggerExit, kCollisionEnter, kCollisionStay, kCollisionExit };

struct ContactEvent {
  ContactKind kind = ContactKind::kTriggerEnter;
  GameObject* receiver = nullptr;  // whose components get the callback
  Collision collision;             // the other side (for triggers only gameObject and collider matter)
};

}  // namespace kv
