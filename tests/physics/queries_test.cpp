// Ray and sphere casts: nearest and all hits, layer masks, triggers, shape info.
#include <gtest/gtest.h>

#include "physics/physics_test_util.h"

namespace kv::phys {
namespace {

// Three unit boxes along +x at x = 2, 4, 6; the middle one a trigger.
class PhysicsRays : public ::testing::Test {
 protected:
  // Near faces sit half a metre before the centres, at x = 1.5, 3.5 and 5.5. Layers run from 1 to
  // 3, so no box is on layer 0.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      BodyDesc d = test::BoxBody(BodyType::Static, {2.0f + 2.0f * static_cast<float>(i), 0, 0}, {0.5f, 0.5f, 0.5f});
      d.layer = static_cast<uint32_t>(i + 1);
      d.isTrigger = i == 1;
      d.userId = 100 + static_cast<uint64_t>(i);
      boxes[i] = world.AddBody(d);
    }
  }
  World world;
  BodyId boxes[3];
};

TEST_F(PhysicsRays, ClosestHitReportsPointNormalAndDistance) {
  // Distance is in metres along the ray: 1.5 to the first near face, not the 0.5 that counting in
  // lengths of the (3, 0, 0) vector would give.
  const auto hit = world.RayCast({0, 0, 0}, {3, 0, 0}, 100.0f);  // direction need not be unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, boxes[0]);
  EXPECT_EQ(hit->userId, 100u);
  EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);
  EXPECT_NEAR(hit->point.x, 1.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
  EXPECT_FALSE(world.RayCast({0, 0, 0}, {1, 0, 0}, 1.4f));  // too short
  EXPECT_FALSE(world.RayCast({0, 0, 0}, {0, 0, 0}, 10.0f));  // no direction
}

struct FilterCase {
  const char* name;
  QueryFilter filter;
  std::vector<int> expected;  // box indices, nearest first
};

class PhysicsRayFilters : public PhysicsRays, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PhysicsRayFilters, AllHitsObeyLayersAndTriggers) {
  const FilterCase& c = GetParam();
  QueryFilter filter = c.filter;
  const auto hits = world.RayCastAll({0, 0, 0}, {1, 0, 0}, 100.0f, filter);
  // Has to be fatal: the loop below indexes expected by hit number and would run past its end on
  // extra hits.
  ASSERT_EQ(hits.size(), c.expected.size());
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].body, boxes[c.expected[i]]) << i;
  const auto nearest = world.RayCast({0, 0, 0}, {1, 0, 0}, 100.0f, filter);
  ASSERT_EQ(nearest.has_value(), !c.expected.empty());
  if (nearest) {
    EXPECT_EQ(nearest->body, boxes[c.expected[0]]);
  }
}

// Bit n of the mask stands for layer n, and box i is on layer i + 1: ~(1u << 1) drops box 0 and
// leaves 1 and 2, while 1u << 3 leaves box 2 alone. The second value lets triggers in; the default
// filter passes through box 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRayFilters,
    ::testing::Values(FilterCase{"SolidOnly", {}, {0, 2}},
                      FilterCase{"WithTriggers", {kAllLayers, true, {}}, {0, 1, 2}},
                      FilterCase{"MaskSkipsLayer1", {~(1u << 1), true, {}}, {1, 2}},
                      FilterCase{"MaskOnlyLayer3", {1u << 3, true, {}}, {2}},
                      FilterCase{"NoLayers", {0u, true, {}}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsRays, IgnoredAndDisabledBodiesAreSkipped) {
  QueryFilter filter;
  filter.ignore = boxes[0];
  // Box 0 is ignored and box 1 is a trigger, which the default filter leaves out, so the ray
  // reaches box 2.
  auto hit = world.RayCast({0, 0, 0}, {1, 0, 0}, 100.0f, filter);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, boxes[2]);
  world.SetEnabled(boxes[2], false);
  EXPECT_FALSE(world.RayCast({0, 0, 0}, {1, 0, 0}, 100.0f, filter));
}

TEST_F(PhysicsRays, SphereCastStopsARadiusShort) {
  const auto hit = world.SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, boxes[0]);
  // The distance is how far the sphere's centre travels, 1.5 - 0.25 = 1.25, while the point lies
  // on the box face at 1.5.
  EXPECT_NEAR(hit->distance, 1.25f, 0.01f);
  EXPECT_NEAR(hit->point.x, 1.5f, 0.01f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
}

TEST(PhysicsRayShapes, MeshTriangleAndCompoundChildAreReported) {
  World world;
  const test::Mesh grid = test::FlatGrid(10.0f, 0.0f, 4);  // 32 triangles
  const BodyId ground = world.AddBody(test::MeshBody(grid));
  BodyDesc pair = test::BoxBody(BodyType::Dynamic, {0, 5, 0}, {0.5f, 0.5f, 0.5f});
  ColliderDesc second = pair.colliders[0];
  second.position = {3, 0, 0};
  pair.colliders.push_back(second);
  const BodyId twin = world.AddBody(pair);

  // The centre of a 5 m cell, on the diagonal its two triangles share. Either may be reported, so
  // the checks below ask for an index in range, not an exact one.
  auto down = world.RayCast({7.5f, 1, -7.5f}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->body, ground);
  EXPECT_NEAR(down->normal.y, 1.0f, 1e-4f);  // mesh normals come out in world space
  EXPECT_GE(down->triangleIndex, 0);
  EXPECT_LT(down->triangleIndex, 32);
  // Another cell hits another triangle.
  auto other = world.RayCast({-7.5f, 1, 7.5f}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(other);
  EXPECT_NE(other->triangleIndex, down->triangleIndex);

  auto left = world.RayCast({0, 10, 0}, {0, -1, 0}, 10.0f);
  auto right = world.RayCast({3, 10, 0}, {0, -1, 0}, 10.0f);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->body, twin);
  EXPECT_EQ(left->colliderIndex, 0);
  EXPECT_EQ(right->colliderIndex, 1);
  EXPECT_EQ(right->triangleIndex, -1);
}

TEST(PhysicsRayShapes, CapsuleStandsAlongY) {
  World world;
  // The box half extents stay set but must not count for a capsule. Height 3 puts the top at 1.5;
  // the straight part ends at 1.5 - 0.5 = 1.0, so the side ray at y = 1 still meets the full
  // radius.
  BodyDesc d = test::BoxBody(BodyType::Static, {0, 0, 0}, {1, 1, 1});
  d.colliders[0].type = ShapeType::Capsule;
  d.colliders[0].radius = 0.5f;
  d.colliders[0].height = 3.0f;  // caps included
  world.AddBody(d);
  auto top = world.RayCast({0, 5, 0}, {0, -1, 0}, 10.0f);
  auto side = world.RayCast({-5, 1.0f, 0}, {1, 0, 0}, 10.0f);
  ASSERT_TRUE(top && side);
  EXPECT_NEAR(top->point.y, 1.5f, 1e-3f);
  EXPECT_NEAR(side->point.x, -0.5f, 1e-3f);
}

}  // namespace
}  // namespace kv::phys
