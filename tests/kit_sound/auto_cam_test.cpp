// The follow camera on a target driven by a test rider: where the rig ends
// up, what it turns with, its height floor and run-time target changes.
#include "game/vehicles/kit/auto_cam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kelvane::AutoCam;
namespace FollowUpdate = kelvane::FollowUpdate;

// Moves its object every fixed step along a path given as a function of time.
class Rider : public kv::Component {
  KV_COMPONENT(Rider)
 public:
  std::function<kv::Vec3(float)> path;  // world position at a time in seconds
  bool faceTravel = true;               // turn to the way it moves
  float t = 0;                          // seconds ridden
  void FixedUpdate() override {
    t += float(time().deltaTime);
    const kv::Vec3 next = path(t);
    const kv::Vec3 step = next - transform().position();
    if (faceTravel && glm::length(step) > 1e-6f) transform().SetRotation(kv::math::LookRotation(step));
    transform().SetPosition(next);
  }
};

class AutoCamTest : public WorldTest {
 protected:
  AutoCamTest() {
    bike = world.CreateObject("Bike");
    bike->SetTag("Player");
    rider = bike->AddComponent<Rider>();
    kv::GameObject* rig = world.CreateObject("CameraRig");
    cam = rig->AddComponent<AutoCam>();
    kv::GameObject* eye = world.CreateObject("Main Camera", &rig->transform());
    eye->SetTag("MainCamera");
    eye->AddComponent<kv::Camera>();
  }
  kv::Vec3 Rig() const { return cam->transform().position(); }
  kv::Vec3 Bike() const { return bike->transform().position(); }

  kv::GameObject* bike;
  Rider* rider;
  AutoCam* cam;
};

class AutoCamOnACircle : public AutoCamTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(AutoCamOnACircle, EndsBehindAndAboveLookingAhead) {
  constexpr float kRadius = 30, kSpeed = 15;  // world units, world units per second
  rider->path = [](float t) {
    const float a = kSpeed / kRadius * t;
    return kv::Vec3(kRadius * std::sin(a), 0.5f, kRadius * std::cos(a) - kRadius);
  };
  cam->updateType = GetParam();
  cam->target = &bike->transform();
  cam->lookHeight = 0;  // aim at the target's height, so the aim point shows on the ground
  Advance(6);

  const kv::Vec3 travel = glm::normalize(kv::Vec3(bike->transform().forward().x, 0, bike->transform().forward().z));
  const kv::Vec3 offset = Rig() - Bike();
  EXPECT_NEAR(glm::dot(offset, travel), -cam->distance, 1.0f) << "behind, at about the set distance";
  EXPECT_NEAR(offset.y, cam->height, 0.3f) << "above, at about the set height";
  EXPECT_NEAR(glm::length(kv::Vec3(offset.x, 0, offset.z)), cam->distance, 0.5f);

  // It looks along the way it goes, down to a point past the target.
  const kv::Vec3 look = cam->camera()->transform().forward();
  EXPECT_GT(glm::dot(look, travel), 0.9f);
  ASSERT_LT(look.y, 0.0f);
  const kv::Vec3 meets = Rig() + look * ((Bike().y - Rig().y) / look.y);  // at the target's height
  EXPECT_GT(glm::dot(meets - Bike(), travel), 0.5f * cam->lookAhead);
  EXPECT_LT(glm::length(meets - Bike()), 2.0f * cam->lookAhead);
}

INSTANTIATE_TEST_SUITE_P(FixedAndLate, AutoCamOnACircle,
                         ::testing::Values(FollowUpdate::kFixedUpdate, FollowUpdate::kLateUpdate));

TEST_F(AutoCamTest, TrailsTheTravelWhenMovingAndTheFacingWhenSlow) {
  struct Case {
    const char* what;
    kv::Vec3 velocity;  // world units per second
    float facingYaw;    // degrees
    kv::Vec3 behind;    // the side the rig should end up on
  };
  const Case cases[] = {
      {"standing, facing +x", {0, 0, 0}, 90, {-1, 0, 0}},
      {"creeping along +z, facing -x", {0, 0, 1}, -90, {1, 0, 0}},
      {"riding backwards along -z, facing +z", {0, 0, -12}, 0, {0, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rider->t = 0;
    rider->faceTravel = false;
    const kv::Vec3 v = k.velocity;
    rider->path = [v](float t) { return v * t; };
    bike->transform().SetPosition({0, 0, 0});
    bike->transform().SetEulerAngles({0, k.facingYaw, 0});
    cam->SetTarget(&bike->transform());
    Advance(4);
    const kv::Vec3 offset = Rig() - Bike();
    const kv::Vec3 ground = glm::normalize(kv::Vec3(offset.x, 0, offset.z));
    EXPECT_GT(glm::dot(ground, k.behind), 0.98f) << ground.x << " " << ground.z;
  }
}

TEST_F(AutoCamTest, NeverDropsBelowTheFloorOverTheTarget) {
  // A steep climb at speed, a crest, then a drop: the damped height lags behind.
  rider->path = [](float t) {
    const float z = 20.0f * t;
    const float y = t < 1.5f ? 35.0f * t : std::max(0.0f, 52.5f - 30.0f * (t - 1.5f));
    return kv::Vec3(0, y, z);
  };
  cam->target = &bike->transform();
  cam->minHeightAboveTarget = -1000;  // first without the floor: the climb pulls the rig under
  float lowest = 1e9f;
  for (int i = 0; i < 60 * 4; ++i) {
    Frames(1);
    lowest = std::min(lowest, Rig().y - Bike().y);
  }
  ASSERT_LT(lowest, 0.0f);

  cam->minHeightAboveTarget = 0.5f;
  rider->t = 0;
  bike->transform().SetPosition(rider->path(0));
  cam->SetTarget(&bike->transform());
  for (int i = 0; i < 60 * 4; ++i) {
    Frames(1);
    ASSERT_GE(Rig().y - Bike().y, 0.5f - 1e-4f) << "frame " << i;
  }
}

TEST_F(AutoCamTest, FindsThePlayerAndJumpsToANewTarget) {
  bike->transform().SetPosition({5, 0, 5});
  rider->path = [](float) { return kv::Vec3(5, 0, 5); };
  Frames(10);
  EXPECT_EQ(cam->target, &bike->transform()) << "no target set: the object tagged Player";
  EXPECT_NEAR(glm::distance(Rig(), kv::Vec3(5, cam->height, 5 - cam->distance)), 0, 1e-3f);

  kv::GameObject* other = world.CreateObject("Chosen Bike");
  other->transform().SetPosition({500, 20, -300});
  other->transform().SetEulerAngles({0, 180, 0});
  cam->SetTarget(&other->transform());
  Frames(1);
  EXPECT_NEAR(glm::distance(Rig(), kv::Vec3(500, 20 + cam->height, -300 + cam->distance)), 0, 1e-3f)
      << "straight there, not swept across the map";
}

}  // namespace
}  // namespace kvtest
