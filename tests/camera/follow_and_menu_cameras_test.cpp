// The generic smooth-follow cameras and the menu camera's orbits and
// switches, on bare objects.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/camera/camera_script.h"
#include "game/camera/smooth_follow.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/components.h"
#include "support/harness.h"

namespace kvtest {
namespace {

// Shared base of the follow, orbit and switch tests: a target and a camera object without
// behaviours. Each test adds the ones it needs, and the world owns both objects.
class FollowCameras : public WorldTest {
 protected:
  FollowCameras() {
    target = world.CreateObject("Target");
    // Away from the origin on every axis, so a camera that forgot to add the target's position
    // would end up visibly wrong.
    target->transform().SetPosition({10, 1, 20});
    camera = world.CreateObject("Camera");
  }
  // World yaw in degrees. The tests rely on it running on past 180, so that 190 reads as 190 and
  // not as -170.
  float Yaw() const { return camera->transform().eulerAngles().y; }
  kv::GameObject* target = nullptr;
  kv::GameObject* camera = nullptr;
};

// `old` chooses the component. `distance` and `height` are only expected values: they are never
// written to the component, so a changed default there must be changed here too.
struct FollowCase {
  const char* name;
  bool old, reverse;
  float distance, height;  // the component's defaults
  float side;              // +1 in front of the target, -1 behind
};

// GoogleTest finds this by its name and prints the case's name in failure messages instead of its
// raw bytes.
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowPlacement : public FollowCameras, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowPlacement, SettlesAtDistanceAndHeightLookingAtTheTarget) {
  const FollowCase& c = GetParam();
  if (c.old) {
    camera->AddComponent<kelvane::SmoothFollow_old>()->target = &target->transform();
  } else {
    auto* f = camera->AddComponent<kelvane::SmoothFollowf>();
    f->target = &target->transform();
    f->takingReverse = c.reverse;
  }
  // Facing +x, the target has its back towards -x, so the expected offsets are {-7, 5, 0} behind,
  // {7, 5, 0} in reverse and {-3, 8, 0} for the old component.
  target->transform().SetEulerAngles({0, 90, 0});  // facing +x
  // The cameras approach their place gradually, so the test allows several seconds before it
  // measures to 0.05.
  Advance(6.0);
  const kv::Vec3 off = camera->transform().position() - target->transform().position();
  EXPECT_NEAR(off.x, c.side * c.distance, 0.05f);
  EXPECT_NEAR(off.z, 0, 0.05f);
  EXPECT_NEAR(off.y, c.height, 0.05f);
  const kv::Vec3 toTarget = glm::normalize(-off);
  // A dot product of unit vectors above 0.9999 means that the view is within about 0.8° of the
  // target.
  EXPECT_GT(glm::dot(camera->transform().forward(), toTarget), 0.9999f);
}

INSTANTIATE_TEST_SUITE_P(Camera, FollowPlacement, ::testing::Values(
    FollowCase{"Behind", false, false, 7, 5, -1},
    FollowCase{"ReverseInFront", false, true, 7, 5, 1},
    FollowCase{"OldBehind", true, false, 3, 8, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// The end yaw is the same whichever way the camera turns, so only the path tells the short 20°
// swing from the long one of 340°.
TEST_F(FollowCameras, SwingsRoundTheShorterWay) {
  auto* f = camera->AddComponent<kelvane::SmoothFollowf>();
  f->target = &target->transform();
  target->transform().SetEulerAngles({0, 170, 0});
  Advance(6.0);
  ASSERT_NEAR(Yaw(), 170, 0.5f);
  target->transform().SetEulerAngles({0, 190, 0});  // 20° on, across 180
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    // Checked on every frame and fatal: a turn the long way would leave the range of 170 to 190,
    // which has half a degree of slack at each end.
    ASSERT_GE(Yaw(), 169.5f);
    ASSERT_LE(Yaw(), 190.5f);
  }
  Advance(6.0);
  EXPECT_NEAR(Yaw(), 190, 0.5f);
}

TEST_F(FollowCameras, ActiveTurnsTheScreenToLandscapeLeft) {
  kv::Input input;
  world.AddSubsystem(&input);
  // Starts from the opposite orientation, so the change made by Active can be seen.
  input.SetScreenOrientation(kv::Orientation::kLandscapeRight);
  camera->AddComponent<kelvane::SmoothFollowf>()->Active();
  EXPECT_EQ(input.screenOrientation(), kv::Orientation::kLandscapeLeft);
  // `input` is a local, so the world must let go of it before it is destroyed at the end of the
  // test.
  world.RemoveSubsystem(&input);
}

TEST_F(FollowCameras, OrbitsKeepTheirDistanceAndLookAtTheCentre) {
  camera->transform().SetPosition(target->transform().position() + kv::Vec3(0, 2, -8));
  auto* orbit = camera->AddComponent<kelvane::RotateAroundAnObjectScript>();
  orbit->target = &target->transform();
  orbit->speed = 45;
  kv::GameObject* other = world.CreateObject("Other");
  other->transform().SetPosition({0, 3, 5});
  auto* around = other->AddComponent<kelvane::RotateAroundScript>();
  around->center = {0, 0, 0};
  around->speed = -90;
  // 45° a second for 2 s is a quarter turn, taking the camera's offset from {0, 2, -8} to {-8, 2,
  // 0}. The other object turns -90 × 2 = -180°, a half turn, from z = 5 to z = -5.
  Advance(2.0);  // a quarter turn each, the second one the other way
  const kv::Vec3 off = camera->transform().position() - target->transform().position();
  EXPECT_NEAR(off.x, -8, 0.2f);
  EXPECT_NEAR(off.y, 2, 1e-3f);
  EXPECT_NEAR(off.z, 0, 0.2f);
  EXPECT_GT(glm::dot(camera->transform().forward(), glm::normalize(-off)), 0.9999f);
  const kv::Vec3 p = other->transform().position();
  // The centre is the origin, so the position is also the offset. Its height is left out because
  // the orbit's radius of 5 lies in the horizontal plane.
  EXPECT_NEAR(glm::length(kv::Vec3(p.x, 0, p.z)), 5, 1e-3f);
  // DeltaAngle is needed because a half turn may come out of atan2 as either 180° or -180°, which
  // are the same heading.
  EXPECT_LT(std::abs(kv::math::DeltaAngle(std::atan2(p.x, p.z) * 57.29578f, 180)), 1.0f);
  EXPECT_GT(glm::dot(other->transform().forward(), glm::normalize(-p)), 0.9999f);
}

TEST_F(FollowCameras, TheMenuSwitchesHandOverOnTheirTags) {
  // The handlers are called directly with these colliders, so no physics step or real overlap is
  // needed; the tag on each collider's object is what they go by.
  auto tagged = [&](const char* tag) -> kv::Collider& {
    kv::GameObject* o = world.CreateObject(tag);
    o->SetTag(tag);
    return *o->AddComponent<kv::BoxCollider>();
  };
  kv::Collider& terrain = tagged("Terrain");
  kv::Collider& collider = tagged("Collider");

  auto* orbit = camera->AddComponent<kelvane::RotateAroundAnObjectScript>();
  auto* pan = camera->AddComponent<kelvane::Rotate_CamerScript>();
  auto* sw = camera->AddComponent<kelvane::CameraScript>();
  sw->rotateAroundAnObjectScript = orbit;
  sw->rotate_CamerScript = pan;
  EXPECT_FALSE(sw->toEnabledRotateCamerFlag);
  // The flag decides which behaviour a "Terrain" contact turns off: clear, it is `pan`; set, it is
  // `orbit`, and `pan` comes on.
  sw->OnTriggerEnter(terrain);  // flag clear: the second behaviour goes off
  EXPECT_TRUE(orbit->enabled());
  EXPECT_FALSE(pan->enabled());
  sw->toEnabledRotateCamerFlag = true;
  // With the flag already set, a handler that ignored tags would switch over here.
  sw->OnTriggerEnter(collider);  // not its tag on entering
  EXPECT_TRUE(orbit->enabled());
  sw->OnTriggerEnter(terrain);
  EXPECT_FALSE(orbit->enabled());
  EXPECT_TRUE(pan->enabled());
  // Leaving "Collider" clears the flag, although entering it did nothing.
  sw->OnTriggerExit(collider);
  EXPECT_FALSE(sw->toEnabledRotateCamerFlag);

  kv::GameObject* second = world.CreateObject("Second");
  auto* around = second->AddComponent<kelvane::RotateAroundScript>();
  auto* pan2 = second->AddComponent<kelvane::Rotate_CamerScript>();
  // Starts disabled, so the handover below has to switch it on and not merely leave it on.
  pan2->SetEnabled(false);
  auto* sw2 = second->AddComponent<kelvane::CamerScript>();
  sw2->rotateAroundScript = around;
  sw2->rotate_CamerScript = pan2;
  // This switch starts with its flag set, unlike the one above, so its first matching contact
  // already hands over.
  EXPECT_TRUE(sw2->toEnabledRotateCamerFlag);
  sw2->OnTriggerEnter(collider);  // reacts to "Collider" on entering too
  EXPECT_FALSE(around->enabled());
  EXPECT_TRUE(pan2->enabled());
  sw2->OnTriggerExit(terrain);  // only leaving "Collider" clears the flag
  EXPECT_TRUE(sw2->toEnabledRotateCamerFlag);
  sw2->OnTriggerExit(collider);
  EXPECT_FALSE(sw2->toEnabledRotateCamerFlag);
}

}  // namespace
}  // namespace kvtest
