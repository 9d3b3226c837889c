// Camera maths with no GL: handedness, frustum tests, the shadow box.
#include "platform/render/camera.h"

#include <gtest/gtest.h>

namespace kv::render {
namespace {

// Position and rotation stay at their defaults, which put the camera at the origin facing +z.
Camera LookingAlongZ() {
  Camera c;
  c.fieldOfView = 60;
  c.nearClip = 0.5f;
  c.farClip = 100;
  return c;
}

TEST(CameraMatrices, LeftHandedFrameMapsRightUpAndForward) {
  const CameraMatrices m = ComputeMatrices(LookingAlongZ(), 16.0f / 9.0f);
  const Vec3 right = WorldToViewport(m, {2, 0, 10});
  const Vec3 up = WorldToViewport(m, {0, 2, 10});
  const Vec3 ahead = WorldToViewport(m, {0, 0, 10});
  const Vec3 behind = WorldToViewport(m, {0, 0, -10});
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-5f);
  EXPECT_GT(up.y, 0.5f);
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);  // z is the distance along the view axis
  // A point behind still gets viewport coordinates, so callers must check the sign of z before
  // they use x and y.
  EXPECT_LT(behind.z, 0.0f);

  // Near and far planes land on GL's depth range ends.
  auto depth = [&](float z) {
    // Dividing by w turns clip space into GL's -1 to 1 range.
    const Vec4 c = m.viewProjection * Vec4(0, 0, z, 1);
    return c.z / c.w;
  };
  EXPECT_NEAR(depth(0.5f), -1.0f, 1e-4f);
  EXPECT_NEAR(depth(100.0f), 1.0f, 1e-4f);
}

TEST(CameraMatrices, TurnedCameraSeesWhatIsOnItsRight) {
  // Yawed 90 degrees right, the camera looks along +x; world -z is then on its right.
  Camera c = LookingAlongZ();
  c.rotation = math::FromEuler({0, 90, 0});
  const CameraMatrices m = ComputeMatrices(c, 1.0f);
  EXPECT_NEAR(WorldToViewport(m, {10, 0, 0}).x, 0.5f, 1e-4f);
  // The first point lies straight ahead at x = 10. Moving it 3 towards -z must shift it into the
  // right half of the picture.
  EXPECT_GT(WorldToViewport(m, {10, 0, -3}).x, 0.5f);
}

struct VisibilityCase {
  const char* what;
  Vec3 center;
  float halfSize;
  bool visible;
};

class FrustumTest : public ::testing::TestWithParam<VisibilityCase> {};

// The sphere fits inside the box, so the two may differ near a box corner. New cases should stay
// clear of that if both are to give one answer.
TEST_P(FrustumTest, BoxAndSphereAgree) {
  const VisibilityCase& c = GetParam();
  const Camera cam = LookingAlongZ();
  const Aabb box{c.center - Vec3(c.halfSize), c.center + Vec3(c.halfSize)};
  EXPECT_EQ(IsVisible(cam, 16.0f / 9.0f, box), c.visible) << c.what;
  EXPECT_EQ(IsVisible(cam, 16.0f / 9.0f, Sphere{c.center, c.halfSize}), c.visible) << c.what;
}

// At distance 10 the view reaches about 10.3 sideways and 5.8 up. A box from -15 to -5 therefore
// crosses the left edge, while one at y 29 to 31 is out. At the far clip, 102 with half size 5
// starts at 97 and counts as visible.
INSTANTIATE_TEST_SUITE_P(Cases, FrustumTest,
                         ::testing::Values(VisibilityCase{"ahead", {0, 0, 10}, 1, true},
                                           VisibilityCase{"straddling the left edge", {-10, 0, 10}, 5, true},
                                           VisibilityCase{"far left", {-40, 0, 10}, 1, false},
                                           VisibilityCase{"far right", {40, 0, 10}, 1, false},
                                           VisibilityCase{"above", {0, 30, 10}, 1, false},
                                           VisibilityCase{"behind", {0, 0, -10}, 1, false},
                                           VisibilityCase{"around the camera", {0, 0, 0}, 2, true},
                                           VisibilityCase{"beyond the far clip", {0, 0, 150}, 5, false},
                                           VisibilityCase{"crossing the far clip", {0, 0, 102}, 5, true}));

TEST(Frustum, ViewportAspectWidensTheView) {
  // A point 45 degrees to the side is outside a square view but inside a very wide one.
  Camera cam = LookingAlongZ();
  const Aabb box{{9.5f, -0.5f, 9.5f}, {10.5f, 0.5f, 10.5f}};
  // With a 60 degree view the side limit is tan 30, about 0.58 times the distance, when the aspect
  // is 1, and 1.73 when it is 3. The box lies near ratio 1, between the two.
  EXPECT_FALSE(IsVisible(cam, 1.0f, box));
  EXPECT_TRUE(IsVisible(cam, 3.0f, box));
  cam.viewport = Rect{0, 0, 1, 0.25f};
  // The viewport covers 400 x 100 pixels of the square target, hence 4.
  EXPECT_NEAR(ViewportAspect(cam, Size{400, 400}), 4.0f, 1e-5f);
}

TEST(ShadowBox, CoversTheFocusAndEndsAtItsExtent) {
  const Vec3 focus(100, 0, 40);
  const Mat4 vp = ShadowViewProjection(glm::normalize(Vec3(0.3f, -1, 0.2f)), focus, 20.0f, 80.0f, 1024);
  const Frustum box(vp);
  EXPECT_TRUE(box.Contains(focus));
  EXPECT_TRUE(box.Contains(focus + Vec3(0, 5, 0)));  // casters above the ground
  const Vec4 centre = vp * Vec4(focus, 1);
  // One texel of a 1024 map is 2 / 1024, about 0.002 in these units, so the tolerance leaves room
  // for the snapping.
  EXPECT_NEAR(centre.x, 0.0f, 0.01f);  // snapped to a texel, no more
  EXPECT_FALSE(box.Contains(focus + Vec3(30, 0, 0)));
  EXPECT_FALSE(box.Contains(focus + Vec3(0, 0, -30)));
}

TEST(Aabb, TransformedBoxContainsTheRotatedCorners) {
  const Aabb unit{Vec3(-1), Vec3(1)};
  const Mat4 m = glm::mat4_cast(math::FromEuler({0, 45, 0}));
  const Aabb t = unit.Transformed(m);
  // The corner (1, 1, 1) turned 45 degrees about y reaches sqrt(2) along x. The height stays at 1.
  EXPECT_NEAR(t.max.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(t.max.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace kv::render
