// The riders' clips: the player's intro cameras, clip choice and lean, and the
// computer rider's lean, jump and finish.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/components.h"
#include "rider_anim/rider_fixture.h"

namespace kvtest {
namespace {

using kelvane::AnimationController;
using kelvane::AnimationPlaying;
using kelvane::Constant_Init;
namespace GameState = kelvane::GameState;
using kv::Vec3;

class PlayerRider : public RiderTest {
 protected:
  // No frame runs here, so a test can still set cameras and flags before the rider's first update.
  void SetUp() override {
    bike = Bike();
    rider = bike->AddComponent<AnimationPlaying>();
  }
  kv::GameObject* bike = nullptr;
  AnimationPlaying* rider = nullptr;
};

// The cameras change at 2, 4 and 5.8 seconds. The checks sit about 0.1 s to either side of each
// change, so shifting a duration means shifting the Advance calls with it.
TEST_F(PlayerRider, IntroCamerasRunTwoTwoAndOnePointEightSecondsThenHandOverToTheRaceCamera) {
  auto cam = [&](const char* name, const Vec3& at, bool active) {
    kv::GameObject* o = world.CreateObject(name);
    o->transform().SetPosition(at);
    o->SetActive(active);
    return &o->transform();
  };
  rider->camera1 = cam("Cam1", {0, 2, 10}, true);
  rider->camera2 = cam("Cam2", {5, 2, 0}, false);
  rider->camera3 = cam("Cam3", {0, 2, -6}, false);
  kv::GameObject* main = world.CreateObject("Main Camera");
  kv::Camera* mainCam = main->AddComponent<kv::Camera>();
  rider->mainCamera = &main->transform();
  rider->keyCam1 = 1;                     // local x at -camera1Time (10 per second)
  rider->keyCam2 = 5;                     // local x + 4 and z - 2.5 per second
  AnimationPlaying::startMainCam = true;  // left over from a previous race
  Constant_Init::gameState = GameState::kNotStarted;

  Frames(1);
  EXPECT_FALSE(AnimationPlaying::startMainCam);
  EXPECT_EQ(Showing(Anim(bike)), "STANDING");

  auto active = [](kv::Transform* t) { return t->gameObject().activeSelf(); };
  Advance(1.9);
  EXPECT_TRUE(active(rider->camera1));
  EXPECT_FALSE(active(rider->camera2));
  const float t = static_cast<float>(world.time().time);  // both glide from the first frame
  // At 10 units a second the tolerance of 0.2 allows for 0.02 s of timing difference.
  EXPECT_NEAR(rider->camera1->position().x, -10.0f * t, 0.2f);
  Advance(0.2);  // 2.1 s
  EXPECT_FALSE(active(rider->camera1));
  EXPECT_TRUE(active(rider->camera2));
  EXPECT_FALSE(rider->camMain);
  Advance(1.8);  // 3.9 s
  EXPECT_TRUE(active(rider->camera2));
  const float t2 = static_cast<float>(world.time().time);
  // The second camera moves while it is still inactive. At 3.9 s it is near 5 + 4 * 3.9 = 20.6;
  // starting only when shown at 2 s would leave it near 12.6.
  EXPECT_NEAR(rider->camera2->position().x, 5.0f + 4.0f * t2, 0.1f);
  EXPECT_NEAR(rider->camera2->position().z, -2.5f * t2, 0.1f);
  Advance(0.2);  // 4.1 s
  EXPECT_FALSE(active(rider->camera2));
  EXPECT_TRUE(active(rider->camera3));
  EXPECT_TRUE(rider->camMain);

  // The third camera orbits the rider at 100 degrees a second, looking at it.
  const Vec3 before = rider->camera3->position();
  Advance(0.9);  // 5.0 s
  const Vec3 after = rider->camera3->position();
  // The rider stands at the origin and the camera began at z -6, so the distance in the ground
  // plane must stay 6.
  const float radius = std::hypot(after.x, after.z);
  EXPECT_NEAR(radius, 6.0f, 0.01f);
  EXPECT_NEAR(after.y, before.y, 0.01f);
  // Height is left out to get the angle around the vertical axis: 0.9 s at 100 degrees a second is
  // 90. The arc cosine gives no sign, so the direction of the turn is not checked.
  const float turned =
      std::acos(glm::dot(glm::normalize(Vec3(before.x, 0, before.z)), Vec3(after.x, 0, after.z) / radius));
  EXPECT_NEAR(turned * 57.29578f, 90.0f, 3.0f);
  // A dot product above 0.999 means the view is within about 2.6 degrees of the rider.
  EXPECT_GT(glm::dot(rider->camera3->forward(), glm::normalize(bike->transform().position() - after)), 0.999f);

  Advance(0.7);  // 5.7 s
  EXPECT_TRUE(active(rider->camera3));
  EXPECT_FALSE(AnimationPlaying::startMainCam);
  EXPECT_FALSE(rider->start);
  // The far clip distance must stay at 1000 through the intro and rise only at the hand-over,
  // together with start and startMainCam.
  EXPECT_EQ(mainCam->farClip, 1000.0f);
  Advance(0.2);  // 5.9 s
  EXPECT_FALSE(active(rider->camera3));
  EXPECT_FALSE(rider->camMain);
  EXPECT_TRUE(rider->start);
  EXPECT_TRUE(AnimationPlaying::startMainCam);
  EXPECT_EQ(mainCam->farClip, 50000.0f);
}

// One row of inputs for the clip choice and the clip that must show for them.
struct ClipCase {
  const char* what;
  int32_t gameState;
  bool ride;
  float forwardSteer;
  bool onGround;
  bool stuntFlag;
  const char* shows;
};

TEST_F(PlayerRider, ChoosesTheClipFromTheBikesFlags) {
  // The rows fix which input wins. A result beats riding, a stunt needs both the flag and no
  // ground contact, and riding needs forward movement as well as the ride flag. Rolling back
  // counts only beyond 1, so -0.5 stands and -2 plays BACK, even with the ride flag off.
  const std::vector<ClipCase> cases = {
      {"waiting at the start", GameState::kNotStarted, false, 0, true, false, "STANDING"},
      {"moving while racing", GameState::kRacing, true, 5, true, false, "RIDING"},
      {"flag set but not moving forward", GameState::kRacing, true, 0, true, false, "STANDING"},
      {"won", GameState::kWon, true, 5, true, false, "WIN"},
      {"lost", GameState::kLost, true, 5, true, false, "LOSE"},
      {"in the air after a stunt surface", GameState::kRacing, true, 5, false, true, "STUNT_03"},
      {"in the air without a stunt surface", GameState::kRacing, true, 5, false, false, "RIDING"},
      {"stunt flag but on the ground", GameState::kRacing, true, 5, true, true, "RIDING"},
      {"rolling back faster than 1", GameState::kRacing, true, -2, true, false, "BACK"},
      {"rolling back slowly", GameState::kRacing, true, -0.5f, true, false, "STANDING"},
      {"rolling back with the ride flag off", GameState::kRacing, false, -2, true, false, "BACK"},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new bike for each row keeps the previous row's clip and fades out of the result. The
    // fixture's own bike stays in the world but is not looked at.
    kv::GameObject* b = Bike();
    auto* r = b->AddComponent<AnimationPlaying>();
    // The number picks the stunt clip, here STUNT_03. It is set in every row, so the other rows
    // also show that it has no effect by itself.
    r->st = 3;
    Constant_Init::gameState = c.gameState;
    r->ride = c.ride;
    r->forwardSteer = c.forwardSteer;
    r->onGround = c.onGround;
    r->stuntFlag = c.stuntFlag;
    Advance(0.6);  // past any cross-fade
    bool settled = false;
    EXPECT_EQ(Showing(Anim(b), &settled), c.shows);
    EXPECT_TRUE(settled) << "cross-fades must finish even when asked for every frame";
    world.Destroy(b);
    Frames(1);
  }
}

TEST_F(PlayerRider, RidesThenStuntsInTheAirThenRidesAgainAfterLanding) {
  Constant_Init::gameState = GameState::kRacing;
  rider->ride = true;
  rider->forwardSteer = 20;
  Advance(0.5);
  EXPECT_EQ(Showing(Anim(bike)), "RIDING");
  // This is the flag read through AnimationPlaying, not the one of PlayerJump: it is true while
  // riding on the ground and false during the stunt.
  EXPECT_TRUE(rider->jumpFlag);
  EXPECT_TRUE(rider->gameStarted);

  rider->onGround = false;
  rider->stuntFlag = true;
  rider->st = 5;
  Advance(0.5);
  EXPECT_EQ(Showing(Anim(bike)), "STUNT_05");
  EXPECT_FALSE(rider->jumpFlag);

  // No ground contact is simulated in this test, so both flags are set by hand, as a landing would
  // leave them.
  rider->onGround = true;  // touching "Ground" clears the stunt flag on the bike
  rider->stuntFlag = false;
  Advance(0.5);
  EXPECT_EQ(Showing(Anim(bike)), "RIDING");
  EXPECT_TRUE(rider->jumpFlag);
}

TEST_F(PlayerRider, LeansWithTheSteeringOnlyWhileRacingOnTheGround) {
  // The lean states are checked only after one frame, which gives the rider its first update.
  Frames(1);
  ASSERT_NE(rider->leanLeft, nullptr);
  ASSERT_NE(rider->leanRight, nullptr);
  // Layer 10 with additive blending puts the lean on top of whatever base clip plays, and keeps it
  // out of Showing, which looks at layer 0 alone. The states stay enabled at full weight; the
  // amount of lean is set through their time.
  for (kv::AnimationState* s : {rider->leanLeft, rider->leanRight}) {
    EXPECT_EQ(s->layer, 10);
    EXPECT_EQ(s->blendMode, kv::BlendMode::kAdditive);
    EXPECT_EQ(s->wrapMode, kv::WrapMode::kClampForever);
    EXPECT_TRUE(s->enabled);
    EXPECT_EQ(s->weight, 1.0f);
  }
  kv::Transform* part = bike->transform().Find("RiderMount/Rider");
  ASSERT_NE(part, nullptr);
  rider->ride = true;
  rider->forwardSteer = 10;
  rider->inputSteer = 0.6f;

  // Steering is already at 0.6 here, so a lean of zero shows that the game state holds it back,
  // not a lack of input.
  Constant_Init::gameState = GameState::kNotStarted;
  Advance(0.5);
  EXPECT_FLOAT_EQ(rider->leanRight->normalizedTime(), 0.0f) << "upright during the countdown";
  const kv::Quat upright = part->localRotation();

  Constant_Init::gameState = GameState::kRacing;
  Advance(0.5);
  EXPECT_FLOAT_EQ(rider->leanRight->normalizedTime(), 0.6f);  // held exactly, frame after frame
  // Both states get the steering value with opposite signs, so right at 0.6 means left at -0.6.
  // The two must change together.
  EXPECT_FLOAT_EQ(rider->leanLeft->normalizedTime(), -0.6f);
  // A quaternion and its negative are the same rotation, hence the absolute value. Below 0.9999
  // the part has turned by more than about 1.6 degrees.
  EXPECT_LT(std::abs(glm::dot(part->localRotation(), upright)), 0.9999f) << "the rider part rolls";

  rider->inputSteer = -0.3f;
  // One frame is enough because the player's lean takes the input directly, without easing towards
  // it.
  Frames(1);
  EXPECT_FLOAT_EQ(rider->leanLeft->normalizedTime(), 0.3f);
  EXPECT_FLOAT_EQ(rider->leanRight->normalizedTime(), -0.3f);

  Constant_Init::gameState = GameState::kWon;
  // The steering input is still -0.3, so the end of the race alone must bring the rider upright.
  Frames(1);
  EXPECT_FLOAT_EQ(rider->leanLeft->normalizedTime(), 0.0f);
  EXPECT_FLOAT_EQ(rider->leanRight->normalizedTime(), 0.0f);
}

// Both rider components sit on the same bike, so a template passes only if it has the clips for
// either use. A new template that can carry a rider belongs in this list.
TEST_F(RiderTest, EveryBikeTemplateCarriesTheClipsBothRidersUse) {
  for (const char* name : {"dirtbike", "atv", "rival_bike_1", "rival_bike_2", "rival_bike_3", "rival_bike_4"}) {
    SCOPED_TRACE(name);
    // The capture begins before the bike is created and is renewed for each name, so a missing
    // clip is reported under the template it belongs to.
    LogCapture log;
    kv::GameObject* b = Bike(name);
    auto* player = b->AddComponent<AnimationPlaying>();
    auto* computer = b->AddComponent<AnimationController>();
    Frames(1);
    EXPECT_NE(player->leanLeft, nullptr);
    EXPECT_NE(computer->leanRight, nullptr);
    for (const char* clip : {"RIDING", "JUMP_1", "WIN", "LOSE", "BACK", "STUNT_01", "STUNT_05"})
      EXPECT_NE(Anim(b).State(clip), nullptr) << clip;
    EXPECT_FALSE(log.Contains("no clip")) << log.Joined();
    world.Destroy(b);
    Frames(1);
  }
}

// ---------------------------------------------------------------- computer rider

class ComputerRider : public RiderTest {
 protected:
  void SetUp() override {
    bike = Bike("rival_bike_2");
    rider = bike->AddComponent<AnimationController>();
  }
  kv::GameObject* bike = nullptr;
  AnimationController* rider = nullptr;
};

TEST_F(ComputerRider, LeanIgnoresSteeringBelowOneHundredthAndFollowsTheRest) {
  struct Case {
    float steer;
    float lean;  // tempPos.x after a second
  };
  // The lean settles at ten times the steering: 0.02 gives 0.2 and 0.5 gives 5. Inputs of 0.005
  // and -0.009 lie inside the dead zone and give 0.
  const std::vector<Case> cases = {{0.005f, 0}, {-0.009f, 0}, {0.02f, 0.2f}, {-0.05f, -0.5f}, {0.5f, 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steer);
    rider->inputSteer = 0.3f;  // lean over first: the dead zone brings it back upright
    Advance(1);
    rider->inputSteer = c.steer;
    Advance(1);
    // The scaled input ignores the dead zone: steering of 0.005 still gives 0.05 here while the
    // lean returns to 0.
    EXPECT_FLOAT_EQ(rider->inputHorizontal, c.steer * 10);
    // The tolerance is 0.02 for leans up to 1 and 2 percent above that, so a lean of 5 may be off
    // by 0.1.
    EXPECT_NEAR(rider->tempPos.x, c.lean, 0.02f * std::max(1.0f, std::abs(c.lean)));
    // The lean is passed on without a limit, so the clip time can go well past 1, to 5 in the last
    // row.
    EXPECT_FLOAT_EQ(rider->leanRight->normalizedTime(), rider->tempPos.x);
    EXPECT_FLOAT_EQ(rider->leanLeft->normalizedTime(), -rider->tempPos.x);
  }
}

TEST_F(ComputerRider, RidesOnceRacingJumpsOnRequestAndStandsAtTheFinish) {
  rider->jumpEffect = world.scenes().FindTemplate("confetti_centre");
  Constant_Init::gameState = GameState::kNotStarted;
  Advance(0.5);
  EXPECT_EQ(Showing(Anim(bike)), "STANDING");

  Constant_Init::gameState = GameState::kRacing;
  Advance(0.5);
  EXPECT_EQ(Showing(Anim(bike)), "RIDING");
  EXPECT_TRUE(rider->gameStarted);

  // Counted before the request, so the same number is afterwards the index of the newly added
  // effect.
  const int children = bike->transform().childCount();
  // The request must be cleared in the frame that starts the jump.
  rider->enemyJumpFlag = true;
  Frames(1);
  EXPECT_FALSE(rider->enemyJumpFlag);
  EXPECT_EQ(Showing(Anim(bike)), "JUMP_1");
  EXPECT_EQ(Anim(bike).State("JUMP_1")->speed, 1.5f);
  ASSERT_EQ(bike->transform().childCount(), children + 1) << "the jump effect rides along";
  kv::Transform* effect = bike->transform().GetChild(children);
  EXPECT_NEAR(glm::length(effect->position() - bike->transform().position()), 0.0f, 1e-4f);
  // One second covers the rest of the jump and the fade back to riding; settled confirms that no
  // second base clip is still playing.
  Advance(1.0);
  bool settled = false;
  EXPECT_EQ(Showing(Anim(bike), &settled), "RIDING");
  EXPECT_TRUE(settled);

  // The game state is still racing here, so the stand flag has to override the riding clip by
  // itself.
  rider->stand = true;
  Advance(0.5);
  EXPECT_EQ(Showing(Anim(bike), &settled), "STANDING");
  EXPECT_TRUE(settled);
}

}  // namespace
}  // namespace kvtest
