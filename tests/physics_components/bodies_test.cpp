// Rigidbodies and colliders on objects: bodies follow the simulation, game
// code moves them, compounds hold together.
#include <gtest/gtest.h>

#include "physics_components/physics_fixture.h"

namespace kvtest {
namespace {

using kv::Vec3;

class PhysicsBodies : public PhysicsTest {};

TEST_F(PhysicsBodies, DynamicBoxFallsOntoStaticBoxAndRests) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});  // top face at y = 0.5
  kv::GameObject* box = Box("Crate", {0, 3, 0}, {1, 1, 1});
  kv::Rigidbody* rb = Dynamic(box, 2.0f);

  Ticks(40);  // 0.4 s: falling, 0.78 m down
  EXPECT_NEAR(box->transform().position().y, 3.0f - 0.5f * 9.81f * 0.4f * 0.4f, 0.05f);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.4f, 0.05f);

  Ticks(260);
  EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);  // resting on the top face
  EXPECT_NEAR(box->transform().position().x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  EXPECT_GT(glm::dot(box->transform().up(), kv::math::kUp), 0.999f);
  EXPECT_EQ(physics.bodyCount(), 2);
}

TEST_F(PhysicsBodies, CollidersOnChildrenMakeOneCompoundBody) {
  Box("Floor", {0, 0, 0}, {20, 1, 20});
  // A dumbbell: two 1 m cubes 3 m apart on children of one Rigidbody.
  kv::GameObject* bell = world.CreateObject("Bell");
  bell->transform().SetPosition({0, 4, 0});
  Dynamic(bell, 10.0f);
  for (float x : {-1.5f, 1.5f}) {
    kv::GameObject* end = world.CreateObject(x < 0 ? "Left" : "Right", &bell->transform());
    end->transform().SetLocalPosition({x, 0, 0});
    end->AddComponent<kv::BoxCollider>();
  }
  Ticks(300);
  EXPECT_EQ(physics.bodyCount(), 2);
  EXPECT_NEAR(bell->transform().position().y, 1.0f, 0.02f);  // resting on both ends, level
  EXPECT_NEAR(bell->transform().Find("Left")->position().x, -1.5f, 0.01f);
  EXPECT_NEAR(bell->transform().Find("Right")->position().y, 1.0f, 0.02f);

  // A ray down onto the right end names that collider and its body.
  auto hit = physics.Raycast({1.5f, 5, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), &bell->transform().Find("Right")->gameObject());
  EXPECT_EQ(hit->rigidbody, bell->GetComponent<kv::Rigidbody>());
  EXPECT_NEAR(hit->point.y, 1.5f, 0.02f);
}

// A built mesh body reads its collider's triangles where they are: a new
// mesh leaves the old triangles in force until the next step rebuilds the
// body, and a scaled collider is copied at its scale.
TEST_F(PhysicsBodies, MeshColliderArraysOutliveTheirReplacementUntilTheRebuild) {
  kv::MeshCollider* ground = Ground(5.0f, 4);
  auto heightAt = [&](float x) {
    auto hit = physics.Raycast({x, 10, 1}, {0, -1, 0}, 20.0f);
    return hit ? hit->point.y : -100.0f;
  };
  Ticks(1);
  EXPECT_NEAR(heightAt(1), 0.0f, 1e-4f);

  kvscenario::GridMesh raised = kvscenario::FlatGrid(5.0f, 4);
  for (Vec3& p : raised.positions) p.y = 2.0f;
  ground->SetMesh(std::move(raised.positions), std::move(raised.indices));
  std::vector<Vec3> scribble(64, Vec3(-50.0f));  // likely to land where the old arrays were
  EXPECT_NEAR(heightAt(1), 0.0f, 1e-4f);
  Ticks(1);
  EXPECT_NEAR(heightAt(1), 2.0f, 1e-4f);

  ground->gameObject().transform().SetLocalScale({2, 1.5f, 2});
  Ticks(1);
  EXPECT_NEAR(heightAt(9), 3.0f, 1e-4f);  // the grid now reaches 10 m out, 3 m up
  EXPECT_EQ(ground->positions()[0].y, 2.0f);  // the collider's own arrays are unscaled
}

TEST_F(PhysicsBodies, KinematicSwitchStopsCarriesAndReleases) {
  Box("Floor", {0, 0, 0}, {20, 1, 20});
  kv::GameObject* box = Box("Lift", {0, 6, 0}, {1, 1, 1});
  kv::Rigidbody* rb = Dynamic(box, 1.0f);
  Ticks(30);
  ASSERT_LT(rb->velocity().y, -2.0f);

  rb->SetKinematic(true);  // stops where it is, and stays there
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  const float held = box->transform().position().y;
  Ticks(50);
  EXPECT_FLOAT_EQ(box->transform().position().y, held);

  // Kinematic: moved by the game, through MovePosition or the transform.
  rb->MovePosition({2, held, 0});
  Ticks(1);
  EXPECT_EQ(box->transform().position(), Vec3(2, held, 0));
  box->transform().SetPosition({3, held, 0});
  Ticks(1);
  EXPECT_EQ(box->transform().position(), Vec3(3, held, 0));

  rb->SetKinematic(false);  // falls again, from rest
  Ticks(1);
  EXPECT_LT(rb->velocity().y, 0.0f);
  EXPECT_GT(rb->velocity().y, -0.2f);
  Ticks(300);
  EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);
  EXPECT_NEAR(box->transform().position().x, 3.0f, 0.01f);
}

TEST_F(PhysicsBodies, TeleportingADynamicBodyKeepsItsVelocity) {
  kv::GameObject* ball = world.CreateObject("Ball");
  ball->AddComponent<kv::SphereCollider>();
  kv::Rigidbody* rb = Dynamic(ball, 1.0f);
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});  // before the body exists: taken into it
  Ticks(10);
  EXPECT_NEAR(ball->transform().position().x, 0.1f, 1e-4f);
  ball->transform().SetPosition({50, 0, 0});
  Ticks(10);
  EXPECT_NEAR(ball->transform().position().x, 50.1f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace kvtest
