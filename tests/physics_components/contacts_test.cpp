// Trigger and collision callbacks on components: once per pair and step, in
// order, to the collider's object and its Rigidbody's object, and clean
// exits when a collider goes away.
#include <gtest/gtest.h>

#include "physics_components/physics_fixture.h"

namespace kvtest {
namespace {

using kv::Vec3;
using Hooks = std::vector<std::string>;

class PhysicsContacts : public PhysicsTest {
 protected:
  ContactLog* Gate(const Vec3& size = {2, 2, 2}) {
    kv::GameObject* gate = Box("Gate", {0, 0, 0}, size);
    gate->GetComponent<kv::BoxCollider>()->isTrigger = true;
    return gate->AddComponent<ContactLog>();
  }
  // A weightless ball: a Rigidbody on "Ball", its sphere on the child "Skin".
  kv::GameObject* Ball(const Vec3& at, const Vec3& velocity) {
    kv::GameObject* ball = world.CreateObject("Ball");
    ball->transform().SetPosition(at);
    kv::Rigidbody* rb = Dynamic(ball, 1.0f);
    rb->useGravity = false;
    rb->SetVelocity(velocity);
    kv::GameObject* skin = world.CreateObject("Skin", &ball->transform());
    skin->AddComponent<kv::SphereCollider>()->radius = 0.25f;
    return ball;
  }
};

TEST_F(PhysicsContacts, TriggerEnterStayExitArriveOnceEachInOrder) {
  ContactLog* gate = Gate();
  kv::GameObject* ball = Ball({-3, 0, 0}, {5, 0, 0});
  ContactLog* body = ball->AddComponent<ContactLog>();
  ContactLog* skin = ball->transform().Find("Skin")->gameObject().AddComponent<ContactLog>();
  Ticks(200);  // through the gate and out again

  const Hooks inOrder{"TriggerEnter", "TriggerStay*", "TriggerExit"};
  EXPECT_EQ(gate->Hooks(), inOrder);
  EXPECT_EQ(body->Hooks(), inOrder);  // the Rigidbody's object hears its child collider's contacts
  EXPECT_EQ(skin->Hooks(), inOrder);
  // One callback per step; overlapping while |x| < 1.25 m at 5 m/s: about 50 steps
  // (plus the exit, and Bullet's shape margins).
  EXPECT_NEAR(static_cast<double>(gate->lines.size()), 50.0, 4.0)
      << gate->lines.front() << " .. " << gate->lines.back();
  for (size_t i = 1; i < gate->lines.size(); ++i) {
    EXPECT_EQ(std::stoi(gate->lines[i]), std::stoi(gate->lines[i - 1]) + 1) << gate->lines[i];
  }
  EXPECT_TRUE(gate->lines.front().ends_with(" Skin"));  // the gate names the collider's object
  EXPECT_TRUE(body->lines.back().ends_with(" Gate"));
}

TEST_F(PhysicsContacts, CollisionCallbacksCarryContactPoints) {
  kv::GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
  ContactLog* floorLog = floor->AddComponent<ContactLog>();
  kv::GameObject* crate = Box("Crate", {0, 2, 0}, {1, 1, 1});
  kv::Rigidbody* rb = Dynamic(crate, 5.0f);
  ContactLog* crateLog = crate->AddComponent<ContactLog>();
  Ticks(100);

  ASSERT_FALSE(crateLog->collisions.empty());
  EXPECT_TRUE(crateLog->lines.front().find("CollisionEnter Floor") != std::string::npos);
  const kv::Collision& landing = crateLog->collisions.front();
  EXPECT_EQ(landing.collider, floor->GetComponent<kv::BoxCollider>());
  EXPECT_EQ(landing.rigidbody, nullptr);
  EXPECT_LT(landing.relativeVelocity.y, -3.0f);  // falling onto it at about 4.4 m/s
  EXPECT_GT(landing.impulse.y, 0.0f);            // pushed up
  ASSERT_FALSE(landing.contacts.empty());
  for (const kv::ContactPoint& p : landing.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // towards the receiver
    EXPECT_NEAR(p.point.y, 0.5f, 0.05f);
    EXPECT_LE(std::abs(p.point.x), 0.55f);
  }
  const kv::Collision& below = floorLog->collisions.front();
  EXPECT_EQ(below.rigidbody, rb);
  ASSERT_FALSE(below.contacts.empty());
  EXPECT_NEAR(below.contacts.front().normal.y, -1.0f, 1e-3f);

  crate->transform().SetPosition({0, 20, 0});  // lifted clear
  Ticks(2);
  EXPECT_EQ(crateLog->Hooks(), (Hooks{"CollisionEnter", "CollisionStay*", "CollisionExit"}));
  EXPECT_EQ(floorLog->Hooks(), (Hooks{"CollisionEnter", "CollisionStay*", "CollisionExit"}));
}

// However the ball leaves the world, the gate hears one exit and no more.
TEST_F(PhysicsContacts, ADestroyedOrDeactivatedColliderExitsOnce) {
  enum class Way { kDestroyBetweenFrames, kDestroyInItsEnter, kDeactivate, kDisableCollider };
  for (Way way : {Way::kDestroyBetweenFrames, Way::kDestroyInItsEnter, Way::kDeactivate, Way::kDisableCollider}) {
    SCOPED_TRACE(static_cast<int>(way));
    ContactLog* gate = Gate();
    gate->destroyOtherOnEnter = way == Way::kDestroyInItsEnter;
    kv::GameObject* ball = Ball({0, 0, 0}, {0, 0, 0});
    kv::GameObject* skin = &ball->transform().Find("Skin")->gameObject();
    Ticks(3);
    const int bodies = physics.bodyCount();
    switch (way) {
      case Way::kDestroyBetweenFrames:
        world.Destroy(ball);
        break;
      case Way::kDestroyInItsEnter:
        break;  // the skin went at the end of its enter frame
      case Way::kDeactivate:
        ball->SetActive(false);
        break;
      case Way::kDisableCollider:
        skin->GetComponent<kv::SphereCollider>()->SetEnabled(false);
        break;
    }
    Ticks(5);
    EXPECT_EQ(gate->Hooks().back(), "TriggerExit");
    EXPECT_EQ(std::count_if(gate->lines.begin(), gate->lines.end(),
                            [](const std::string& l) { return l.find("TriggerExit Skin") != std::string::npos; }),
              1);
    if (way == Way::kDestroyInItsEnter) {
      EXPECT_EQ(gate->Hooks(), (Hooks{"TriggerEnter", "TriggerExit"}));
      EXPECT_EQ(world.Find("Ball/Skin"), nullptr);
    } else {
      EXPECT_EQ(physics.bodyCount(), bodies - (way == Way::kDisableCollider ? 0 : 1));
    }
    if (way == Way::kDeactivate) {  // and back: a fresh enter
      ball->SetActive(true);
      Ticks(2);
      EXPECT_EQ(gate->Hooks().back(), "TriggerStay*");
      EXPECT_EQ(std::count_if(gate->lines.begin(), gate->lines.end(),
                              [](const std::string& l) { return l.find("TriggerEnter Skin") != std::string::npos; }),
                2);
    }
    world.Destroy(&gate->gameObject());
    if (kv::GameObject* left = world.Find("Ball")) world.Destroy(left);
    Ticks(2);
    EXPECT_EQ(physics.bodyCount(), 0);
  }
}

// Switching off one collider of a compound rebuilds its body; the gate it
// sits in must not hear the bike leave and come back.
TEST_F(PhysicsContacts, RebuildingACompoundKeepsItsTouches) {
  ContactLog* gate = Gate({6, 4, 6});
  kv::GameObject* bike = Ball({0, 0, 0}, {0, 0, 0});
  kv::GameObject* rider = world.CreateObject("Rider", &bike->transform());
  rider->transform().SetLocalPosition({0, 0.5f, 0});
  rider->AddComponent<kv::BoxCollider>()->size = {0.4f, 0.6f, 0.4f};
  // A sensor of its own: it must not report the bike's own parts.
  kv::GameObject* sensor = world.CreateObject("Sensor", &bike->transform());
  sensor->AddComponent<kv::SphereCollider>()->isTrigger = true;
  ContactLog* sensorLog = sensor->AddComponent<ContactLog>();
  Ticks(5);
  EXPECT_EQ(physics.bodyCount(), 3);  // gate, the bike's solid compound, its trigger part

  rider->SetActive(false);
  Ticks(5);
  bike->transform().Find("Skin")->gameObject().GetComponent<kv::SphereCollider>()->radius = 0.3f;
  Ticks(5);
  rider->SetActive(true);
  Ticks(5);
  EXPECT_EQ(gate->Hooks(), (Hooks{"TriggerEnter", "TriggerStay*"}));
  EXPECT_EQ(gate->lines.size(), 20u);
  EXPECT_TRUE(sensorLog->lines.empty()) << sensorLog->lines.front();

  bike->SetActive(false);
  Ticks(1);
  EXPECT_EQ(gate->Hooks().back(), "TriggerExit");
}

}  // namespace
}  // namespace kvtest
