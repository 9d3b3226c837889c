// The player's jump (request, clip, landing, pending requests) and the
// ground-contact flag through real trigger contacts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "rider_anim/rider_fixture.h"

namespace kvtest {
namespace {

using kelvane::PlayerJump;
using kv::Vec3;

class Jump : public RiderTest {
 protected:
  void SetUp() override {
    bike = Bike();
    jump = bike->AddComponent<PlayerJump>();
    jump->jumpEffect = world.scenes().FindTemplate("confetti_centre");
    PlayerJump::jumpCondition = true;  // left over: start-up clears it
    PlayerJump::isJumped = 1;
    Frames(1);
    EXPECT_FALSE(PlayerJump::jumpCondition);
    EXPECT_FALSE(PlayerJump::jumpFlag);
    EXPECT_EQ(Showing(Anim(bike)), "STANDING") << "no jump started from stale state";
    PlayerJump::jumpCondition = true;  // the bike allows it from now on
  }
  // Frames until jumpFlag changes (at most `seconds`); the game time it took.
  double UntilFlagIs(bool value, double seconds) {
    const double from = world.time().time;
    while (PlayerJump::jumpFlag != value && world.time().time - from < seconds) Frames(1);
    return world.time().time - from;
  }
  kv::GameObject* bike = nullptr;
  PlayerJump* jump = nullptr;
};

TEST_F(Jump, ARequestPlaysTheJumpThenRidesAndLandsAfterAFurtherTenthOfASecond) {
  const int children = bike->transform().childCount();
  PlayerJump::jumpButton = true;
  Frames(1);
  EXPECT_TRUE(PlayerJump::jumpFlag);
  EXPECT_FALSE(PlayerJump::jumpButton);
  EXPECT_EQ(Showing(Anim(bike)), "JUMP_1");
  EXPECT_EQ(bike->transform().childCount(), children + 1) << "the jump effect, on the bike";

  const double length = Anim(bike).State("JUMP_1")->length();
  Advance(length - 0.05);
  EXPECT_EQ(Showing(Anim(bike)), "JUMP_1");
  Advance(0.07);
  EXPECT_EQ(Showing(Anim(bike)), "RIDING");
  EXPECT_TRUE(PlayerJump::jumpFlag) << "landing";
  const double landing = UntilFlagIs(false, 1.0);
  EXPECT_NEAR(landing, 0.1, 0.04);
  EXPECT_FALSE(PlayerJump::jumpFlag);
  Advance(0.5);
  EXPECT_FALSE(PlayerJump::jumpFlag) << "one request, one jump";
}

TEST_F(Jump, ARequestWaitsWhileAJumpOrItsLandingIsUnderWayOrJumpingIsNotAllowed) {
  struct Case {
    const char* what;
    double requestAt;  // seconds into a first jump (-1: no first jump)
    bool allowed;      // jumpCondition while waiting
  };
  const std::vector<Case> cases = {
      {"during the jump", 0.3, true},
      {"during the landing", 0.85, true},
      {"not allowed", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.requestAt >= 0) {
      PlayerJump::jumpButton = true;
      Frames(1);
      ASSERT_TRUE(PlayerJump::jumpFlag);
      Advance(c.requestAt);
      ASSERT_TRUE(PlayerJump::jumpFlag);
      if (c.requestAt > 0.8) {
        ASSERT_EQ(Showing(Anim(bike)), "RIDING") << "landing";
      }
    }
    PlayerJump::jumpCondition = c.allowed;
    PlayerJump::jumpButton = true;
    // The first jump (if any) ends, and no second one starts while not allowed.
    UntilFlagIs(false, 1.0);
    Frames(5);
    if (!c.allowed) {
      EXPECT_FALSE(PlayerJump::jumpFlag);
      EXPECT_TRUE(PlayerJump::jumpButton) << "kept pending";
      PlayerJump::jumpCondition = true;
      Frames(1);
    }
    // Once allowed, the pending request starts a jump of its own.
    EXPECT_TRUE(PlayerJump::jumpFlag);
    EXPECT_FALSE(PlayerJump::jumpButton);
    UntilFlagIs(false, 2.0);
    ASSERT_FALSE(PlayerJump::jumpFlag);
  }
}

// ---------------------------------------------------------------- OnGround

class Ground : public RiderTest {
 protected:
  Ground() { world.AddSubsystem(&physics); }
  ~Ground() override { world.RemoveSubsystem(&physics); }
  kv::GameObject* Volume(const char* name, const char* tag, float x) {
    kv::GameObject* o = world.CreateObject(name);
    o->SetTag(tag);
    o->transform().SetPosition({x, 0, 0});
    auto* box = o->AddComponent<kv::BoxCollider>();
    box->size = {2, 2, 2};
    box->isTrigger = true;
    return o;
  }
  kv::PhysicsSystem physics;
};

// Two overlapping ground pieces, then an untagged volume: the flag holds
// across the hand-over from one piece to the next.
TEST_F(Ground, FollowsTriggerContactsWithObjectsTaggedGround) {
  Volume("GroundA", "Ground", 0);
  Volume("GroundB", "Ground", 1.8f);
  Volume("Ramp", "Untagged", 7);
  kv::GameObject* probe = world.CreateObject("Probe");
  probe->transform().SetPosition({-3, 0, 0});
  auto* rb = probe->AddComponent<kv::Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({5, 0, 0});
  probe->AddComponent<kv::SphereCollider>()->radius = 0.25f;
  auto* ground = probe->AddComponent<kelvane::OnGround>();

  struct Sample {
    float x;
    bool onGround;
  };
  std::vector<Sample> samples;
  while (probe->transform().position().x < 9.0f && samples.size() < 1000) {
    Ticks(1);
    samples.push_back({probe->transform().position().x, ground->onGround});
  }
  ASSERT_GT(probe->transform().position().x, 9.0f);
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.x);
    if (s.x < -1.5f || s.x > 3.4f) {
      EXPECT_FALSE(s.onGround);
    } else if (s.x > -0.9f && s.x < 2.9f) {
      EXPECT_TRUE(s.onGround);
    }
  }
}

}  // namespace
}  // namespace kvtest
