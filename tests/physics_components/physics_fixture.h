// A headless world with the physics service, and small builders for the
// physics component tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "scenarios/flat_ground.h"
#include "support/harness.h"

namespace kvtest {

class PhysicsTest : public WorldTest {
 protected:
  PhysicsTest() { world.AddSubsystem(&physics); }
  ~PhysicsTest() override { world.RemoveSubsystem(&physics); }

  kv::GameObject* Box(const std::string& name, const kv::Vec3& position, const kv::Vec3& size) {
    kv::GameObject* o = world.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<kv::BoxCollider>()->size = size;
    return o;
  }
  kv::Rigidbody* Dynamic(kv::GameObject* o, float mass) {
    auto* rb = o->AddComponent<kv::Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  // A flat triangle-mesh square of 2 * half metres at height 0, tagged "Ground".
  kv::MeshCollider* Ground(float half, int cells) {
    kv::GameObject* o = world.CreateObject("Ground");
    o->SetTag("Ground");
    kvscenario::GridMesh g = kvscenario::FlatGrid(half, cells);
    auto* mesh = o->AddComponent<kv::MeshCollider>();
    mesh->SetMesh(std::move(g.positions), std::move(g.indices));
    return mesh;
  }

  kv::PhysicsSystem physics;
};

// Writes down every contact callback its object receives, one line each:
// "<step> <Hook> <other object>".
class ContactLog : public kv::Component {
  KV_COMPONENT(ContactLog)
 public:
  std::vector<std::string> lines;
  std::vector<kv::Collision> collisions;  // the Collision of every collision callback
  bool destroyOtherOnEnter = false;

  void OnTriggerEnter(kv::Collider& c) override { Note("TriggerEnter", c.gameObject()); }
  void OnTriggerStay(kv::Collider& c) override { Note("TriggerStay", c.gameObject()); }
  void OnTriggerExit(kv::Collider& c) override { Note("TriggerExit", c.gameObject()); }
  void OnCollisionEnter(const kv::Collision& c) override { NoteCollision("CollisionEnter", c); }
  void OnCollisionStay(const kv::Collision& c) override { NoteCollision("CollisionStay", c); }
  void OnCollisionExit(const kv::Collision& c) override { NoteCollision("CollisionExit", c); }

  // The hooks seen, with runs of stays folded into one "Stay*".
  std::vector<std::string> Hooks() const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      std::string hook = l.substr(l.find(' ') + 1);
      hook = hook.substr(0, hook.find(' '));
      if (hook.ends_with("Stay")) hook += "*";
      if (out.empty() || out.back() != hook || !hook.ends_with("*")) out.push_back(hook);
    }
    return out;
  }

 private:
  void Note(const char* hook, kv::GameObject& other) {
    lines.push_back(std::to_string(time().fixedStepCount) + " " + hook + " " + other.name());
    if (destroyOtherOnEnter && std::string(hook).ends_with("Enter")) world().Destroy(&other);
  }
  void NoteCollision(const char* hook, const kv::Collision& c) {
    Note(hook, *c.gameObject);
    collisions.push_back(c);
  }
};

}  // namespace kvtest
