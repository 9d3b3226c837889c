// WheelColliders: one raycast vehicle per Rigidbody, standing on the ground
// mesh and looking through triggers.
#include <gtest/gtest.h>

#include "physics_components/physics_fixture.h"

namespace kvtest {
namespace {

using kv::Vec3;

class PhysicsWheels : public PhysicsTest {
 protected:
  void SetUp() override {
    ground = Ground(100.0f, 20);
    cart = Box("Cart", {0, 0.7f, 0}, {1.2f, 0.5f, 2.0f});
    kv::Rigidbody* rb = Dynamic(cart, 150.0f);
    rb->overrideCenterOfMass = true;
    rb->centerOfMass = {0, -0.2f, 0};
    for (int i = 0; i < 4; ++i) {
      kv::GameObject* o = world.CreateObject("Wheel" + std::to_string(i), &cart->transform());
      o->transform().SetLocalPosition({i % 2 ? 0.6f : -0.6f, -0.1f, i < 2 ? 0.8f : -0.8f});
      wheels[i] = o->AddComponent<kv::WheelCollider>();
      wheels[i]->steers = i < 2;
      wheels[i]->drives = i >= 2;
    }
    Ticks(150);  // settle on the springs
  }
  kv::MeshCollider* ground = nullptr;
  kv::GameObject* cart = nullptr;
  kv::WheelCollider* wheels[4] = {};
};

TEST_F(PhysicsWheels, StandsOnTheGroundAndDrives) {
  for (kv::WheelCollider* w : wheels) {
    kv::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // 150 kg on four 12000 N/m springs sags about 3 cm.
    EXPECT_NEAR(hit.compression, 150.0f * 9.81f / 4.0f / 12000.0f, 0.01f);
  }
  EXPECT_EQ(physics.bodyCount(), 2);
  for (kv::WheelCollider* w : wheels) w->motorTorque = w->drives ? 150.0f : 0.0f;
  Ticks(100);
  const kv::Rigidbody* rb = cart->GetComponent<kv::Rigidbody>();
  EXPECT_GT(glm::dot(rb->velocity(), cart->transform().forward()), 4.0f);
  EXPECT_GT(wheels[2]->rpm(), 100.0f);
  Vec3 p;
  kv::Quat q;
  wheels[0]->GetWorldPose(p, q);
  EXPECT_NEAR(p.y, 0.30f, 0.02f);  // the wheel centre one radius up
}

TEST_F(PhysicsWheels, WheelOverATriggerKeepsItsGroundContact) {
  kv::WheelHit before;
  ASSERT_TRUE(wheels[0]->GetGroundHit(before));
  // A sensor slab from the ground to above the front-left hub.
  kv::GameObject* slab = Box("Slab", {before.point.x, 0.25f, before.point.z}, {0.8f, 0.5f, 0.8f});
  slab->GetComponent<kv::BoxCollider>()->isTrigger = true;
  ContactLog* log = slab->AddComponent<ContactLog>();
  Ticks(20);
  kv::WheelHit now;
  ASSERT_TRUE(wheels[0]->GetGroundHit(now));
  EXPECT_EQ(now.collider, ground);
  EXPECT_NEAR(now.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(now.compression, before.compression, 1e-3f);
  EXPECT_FALSE(log->lines.empty());  // the low chassis dips into it: the sensor still works

  // The same slab made solid carries the wheel.
  slab->GetComponent<kv::BoxCollider>()->isTrigger = false;
  slab->transform().SetPosition({before.point.x, -0.15f, before.point.z});  // top face at 0.1 m
  Ticks(100);
  ASSERT_TRUE(wheels[0]->GetGroundHit(now));
  EXPECT_EQ(now.collider, slab->GetComponent<kv::BoxCollider>());
  EXPECT_NEAR(now.point.y, 0.1f, 1e-3f);
}

TEST_F(PhysicsWheels, ARemovedWheelLeavesTheVehicle) {
  world.Destroy(&wheels[3]->gameObject());
  Ticks(1);
  EXPECT_TRUE(wheels[0]->isGrounded());
  EXPECT_EQ(physics.bodyCount(), 2);
  Ticks(100);  // three wheels left: the corner without one sinks
  EXPECT_LT(cart->transform().right().y, -0.05f);
}

}  // namespace
}  // namespace kvtest
