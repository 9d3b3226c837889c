/*
 * Checks the maths helpers and the transform hierarchy against poses worked out by hand. The first
 * tests fix the conventions, angles in degrees with +x right, +y up and +z forward, and the later
 * ones build on them through objects in a fresh world. Vectors are compared within a tolerance,
 * since rotations leave small rounding errors.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kv::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Maths, EulerAnglesFollowTheGameFrame) {
  // Yaw 90 turns forward to the right (+x); pitch 90 tips forward down;
  // roll 90 turns right to up.
  ExpectNear(kv::math::FromEuler({0, 90, 0}) * kv::math::kForward, {1, 0, 0});
  ExpectNear(kv::math::FromEuler({90, 0, 0}) * kv::math::kForward, {0, -1, 0});
  ExpectNear(kv::math::FromEuler({0, 0, 90}) * kv::math::kRight, {0, 1, 0});
  // Pitch stays within 90 degrees of level here (350 is -10). Beyond that the same rotation has
  // another set of angles, and the round trip could return those instead.
  const Vec3 cases[] = {{10, 20, 30}, {350, 181, 5}, {0, 270, 0}, {45, 0, 300}};
  for (const Vec3& e : cases) ExpectNear(kv::math::ToEuler(kv::math::FromEuler(e)), e, 1e-2f);
  // Readback is in [0, 360).
  ExpectNear(kv::math::ToEuler(kv::math::FromEuler({0, -90, 0})), {0, 270, 0}, 1e-2f);
}

TEST(Maths, BlendsClampAndMoveTowardsNeverOvershoots) {
  EXPECT_FLOAT_EQ(kv::math::Lerp(0, 10, 1.5f), 10);
  // 15 lies before the start of a range running from 10 down to 0: (15 - 10) / (0 - 10) is -0.5,
  // clamped to 0. For 2.5 it is -7.5 / -10 = 0.75.
  EXPECT_FLOAT_EQ(kv::math::InverseLerp(10, 0, 15), 0);
  EXPECT_FLOAT_EQ(kv::math::InverseLerp(10, 0, 2.5f), 0.75f);
  EXPECT_FLOAT_EQ(kv::math::MoveTowards(0.9f, 1, 0.5f), 1);
  // The short way round, across 360, and not -340.
  EXPECT_FLOAT_EQ(kv::math::DeltaAngle(350, 10), 20);
  const float n = kv::math::PerlinNoise(3.3f, 7.7f);
  EXPECT_GE(n, 0);
  EXPECT_LE(n, 1);
  EXPECT_EQ(n, kv::math::PerlinNoise(3.3f, 7.7f));
}

class Transforms : public WorldTest {};

TEST_F(Transforms, ParentChangesKeepOrDropTheWorldPose) {
  kv::GameObject* p = world.CreateObject("p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  kv::GameObject* c = world.CreateObject("c");
  c->transform().SetPosition({10, 0, 4});

  c->transform().SetParent(&p->transform(), true);
  ExpectNear(c->transform().position(), {10, 0, 4});
  ExpectNear(c->transform().localPosition(), {-2, 0, 0});  // 4 ahead in world = 2 to the parent's left, scaled
  // Keeping the world pose covers size as well: under a parent of scale 2 the child still measures
  // 1.
  ExpectNear(c->transform().lossyScale(), {1, 1, 1});

  c->transform().SetParent(nullptr, true);
  ExpectNear(c->transform().position(), {10, 0, 4});
  c->transform().SetParent(&p->transform(), false);
  ExpectNear(c->transform().localPosition(), {10, 0, 4});
  // Now the old numbers count as local: doubled to (20, 0, 8), turned to (8, 0, -20) and moved by
  // 10, they give (18, 0, -20).
  ExpectNear(c->transform().position(), p->transform().TransformPoint({10, 0, 4}));
  EXPECT_EQ(world.Find("p/c"), c);
}

TEST_F(Transforms, LookAtPointsForwardAtTheTarget) {
  kv::GameObject* o = world.CreateObject("o");
  o->transform().SetPosition({1, 1, 1});
  o->transform().LookAt(Vec3{4, 1, 5});
  // Target minus position is (3, 0, 4), of length 5, so forward is (0.6, 0, 0.8).
  ExpectNear(o->transform().forward(), glm::normalize(Vec3{3, 0, 4}));
  ExpectNear(o->transform().up(), {0, 1, 0});
  ExpectNear(o->transform().right(), glm::normalize(Vec3{4, 0, -3}));
}

TEST_F(Transforms, DeactivatingAParentHidesTheSubtreeFromFind) {
  kv::GameObject* p = world.CreateObject("p");
  kv::GameObject* c = world.CreateObject("c", &p->transform());
  p->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  // The child's own flag is untouched, which is why switching the parent back on is enough to
  // bring it back.
  EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(world.Find("c"), nullptr);
  p->SetActive(true);
  EXPECT_EQ(world.Find("c"), c);
}

}  // namespace
}  // namespace kvtest
