// The player's crash and put-back on level 1: the wall-crash and jump-fall
// timelines, the once-per-crash guard, dropped put-back requests, the
// wrong-way put-back, and the doors opening again once the race runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "crashes/level_fixture.h"
#include "game/crashes/dummy.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "game/vehicles/rider_animation.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/components.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::HitWalls;
using kelvane::Monitor;
namespace GameState = kelvane::GameState;
namespace GameStatus = kelvane::GameStatus;

class PlayerCrash : public LevelTest {
 protected:
  // Rides into a wall a few metres ahead; returns once the crash began.
  void CrashIntoWall() {
    StartRace();
    Advance(1.0);
    kv::GameObject* wall = WallAhead(3);
    for (int i = 0; i < 120 && Constant_Init::gameState == GameState::kRacing; ++i) Frames(1);
    ASSERT_EQ(Constant_Init::gameState, GameState::kCrashing);
    world.Destroy(wall);
  }
  bool HasExplosion() {
    for (kv::Transform* c : bike->transform().children())
      if (c->gameObject().name() == "explosion" && !c->gameObject().isDestroyed()) return true;
    return false;
  }
  int FailEvents() {
    int n = 0;
    for (const auto& e : analytics.events()) n += e.status == kv::ProgressionStatus::kFail;
    return n;
  }
  kv::Vec3 RouteAt(float d) { return respawn->progressTrackScript->circuit->GetRoutePosition(d); }
  // Touches the crash handler's collision hook with an object of `tag`.
  void Touch(const char* tag) {
    kv::GameObject* other = world.CreateObject(std::string("Touch_") + tag);
    other->SetTag(tag);
    kv::Collision c;
    c.gameObject = other;
    hit->OnCollisionEnter(c);
  }
};

TEST_F(PlayerCrash, AWallCrashRunsItsTimelineAndTheRaceResumesBehindTheBestProgress) {
  CrashIntoWall();
  // 0 s: thrown off, burnt, exploding, one Fail event.
  EXPECT_EQ(Look(), "burnt");
  EXPECT_TRUE(HasExplosion());
  EXPECT_TRUE(hit->crashed && hit->got_hit && hit->shakeCam && hit->removeWheel);
  EXPECT_TRUE(kelvane::dummy::playerGotHit);
  EXPECT_EQ(world.Find("CrashSound")->GetComponent<kv::AudioSource>()->State().oneShotsStarted, 1);
  ASSERT_EQ(FailEvents(), 1);
  EXPECT_EQ(analytics.events().back().name, "Crashed_level_1");
  EXPECT_FALSE(hit->animPlayingScript->enabled());
  Advance(0.15);
  EXPECT_FALSE(hit->got_hit || hit->crashed);
  // 1 s: counted once, doors shut.
  Advance(0.8);
  EXPECT_EQ(Monitor::currentCrashCount, 0);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  Advance(0.1);
  EXPECT_EQ(Monitor::currentCrashCount, 1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kDoorsClosed);
  EXPECT_FALSE(hit->shakeCam);
  // The player had once been further on: the put-back goes by that.
  const float best = Constant_Init::playerDistanceCrossed += 30;
  // 2 s: waiting for the player; the put-back has begun and the crash alert
  // holds the game still.
  Advance(0.9);
  EXPECT_EQ(Constant_Init::gameState, GameState::kCrashing);
  Advance(0.1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kCrashed);
  EXPECT_FALSE(respawn->checkRespawn);
  // 5 behind the best, or further back in steps of 6 while a rival stands there.
  float putBackGap = 1e9f;
  for (int step = 0; step < 6; ++step)
    putBackGap = std::min(putBackGap, glm::length(bike->transform().position() - RouteAt(best - 5 - 6.0f * step)));
  EXPECT_LT(putBackGap, 1.0f);
  Frames(30);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);  // the alert is up, the HUD hidden
  EXPECT_LT(world.time().timeScale, 0.001);
  EXPECT_FALSE(respawn->checkRespawn);  // the put-back waits for the game to run again

  Continue();
  Frames(1);
  EXPECT_EQ(world.time().timeScale, 1.0);
  Advance(0.4);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);  // doors open: the pause button works again
  EXPECT_TRUE(respawn->checkRespawn);
  EXPECT_FALSE(kelvane::dummy::playerGotHit);
  EXPECT_EQ(Look(), "bike_orange");
  EXPECT_TRUE(hit->animPlayingScript->enabled());
  EXPECT_EQ(Monitor::currentCrashCount, 1);
}

TEST_F(PlayerCrash, ASecondWallWithinTwoAndAHalfSecondsIsNeitherCountedNorBurnt) {
  CrashIntoWall();
  Advance(2.1);
  Continue();
  Advance(0.2);  // got_hit cleared; 2.3 s after the first crash
  ASSERT_FALSE(hit->got_hit);
  HitWalls::crashSounds = false;
  Touch("SideWalls");
  EXPECT_EQ(Constant_Init::gameState, GameState::kCrashing);  // thrown off again
  EXPECT_EQ(Look(), "bike_orange");
  EXPECT_FALSE(HitWalls::crashSounds);
  Advance(1.1);
  EXPECT_EQ(Monitor::currentCrashCount, 1);
}

TEST_F(PlayerCrash, AJumpFallWaitsOneSecondAndCountsOnce) {
  StartRace();
  Advance(1.0);
  kv::GameObject* hurdle = world.CreateObject("Hurdle");
  hurdle->SetTag("JumpCollider");
  const kv::Transform& t = bike->transform();
  hurdle->transform().SetPositionAndRotation(t.position() + t.forward() * 4.0f, t.rotation());
  auto* box = hurdle->AddComponent<kv::BoxCollider>();
  box->isTrigger = true;
  box->size = kv::Vec3(12, 1.2f, 1.2f);
  box->center = kv::Vec3(0, 0.6f, 0);
  for (int i = 0; i < 120 && Constant_Init::gameState == GameState::kRacing; ++i) Frames(1);
  ASSERT_EQ(Constant_Init::gameState, GameState::kCrashing);
  EXPECT_EQ(Look(), "burnt");
  Advance(0.95);
  EXPECT_EQ(Constant_Init::gameState, GameState::kCrashing);
  Advance(0.1);
  EXPECT_EQ(Constant_Init::gameState, GameState::kCrashed);
  EXPECT_EQ(Monitor::currentCrashCount, 1);
  EXPECT_EQ(FailEvents(), 0);  // a fall sends no event
  EXPECT_TRUE(respawn->checkRespawn);  // no put-back yet: it comes a second later
  Frames(30);
  EXPECT_LT(world.time().timeScale, 0.001);  // the crash alert holds the game
  Continue();
  Advance(0.5);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_EQ(Monitor::currentCrashCount, 1);
}

TEST_F(PlayerCrash, AWallOutsideTheRunningRaceDoesNothing) {
  for (int state : {GameState::kNotStarted, GameState::kWon, GameState::kLost, GameState::kCrashed}) {
    Constant_Init::gameState = state;
    Touch("SideWalls");
    Frames(2);
    EXPECT_EQ(Constant_Init::gameState, state);
    EXPECT_FALSE(hit->got_hit);
    EXPECT_EQ(Look(), "bike_orange");
  }
  Constant_Init::gameState = GameState::kRacing;
  Touch("Ground");  // not a wall
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
}

TEST_F(PlayerCrash, APutBackAskedForDuringAnotherIsDropped) {
  StartRace();
  respawn->respawn = true;
  Frames(1);
  ASSERT_FALSE(respawn->checkRespawn);
  respawn->respawn = true;
  Frames(1);
  EXPECT_FALSE(respawn->respawn);
  Advance(0.4);
  EXPECT_TRUE(respawn->checkRespawn);  // the first one completed
  Frames(5);
  EXPECT_TRUE(respawn->checkRespawn);  // and no second one started
  EXPECT_FALSE(respawn->respawn);
}

TEST_F(PlayerCrash, AWrongWayPutBackOpensTheDoorsOnceTheBikeIsBack) {
  // Nobody behind to ride into on the way back.
  for (int i = 1; i <= 4; ++i)
    if (kv::GameObject* rider = world.Find("ComputerCar-" + std::to_string(i))) rider->SetActive(false);
  StartRace();
  Advance(6.0);  // past the tracker's first 8 s, about 100 m on
  const float best = Constant_Init::playerDistanceCrossed;
  ASSERT_GT(best, 60.0f);
  // Riding back off every "WayPointWall" volume (the levels have none on the
  // road) is riding the wrong way.
  bike->GetComponent<kelvane::HitWayPoint>()->SetEnabled(false);
  kelvane::HitWayPoint::OnWay = false;
  // Riding back unsteered drifts into the walls on the way; a wall crash is
  // not what this is about.
  hit->SetEnabled(false);
  // Turned round in the middle of the road, and riding back.
  auto* rb = bike->GetComponent<kv::Rigidbody>();
  const kelvane::RoutePoint here = respawn->progressTrackScript->circuit->GetRoutePoint(best);
  rb->MovePosition(here.position + kv::Vec3(0, 0.2f, 0));
  rb->MoveRotation(kv::math::LookRotation(-here.direction));
  rb->SetVelocity(kv::Vec3(0));
  rb->SetAngularVelocity(kv::Vec3(0));
  bool closed = false, requested = false;
  for (int i = 0; i < 60 * 10 && !requested; ++i) {
    Frames(1);
    closed = closed || Monitor::gameStatus == GameStatus::kDoorsClosed;
    requested = !respawn->checkRespawn;
  }
  ASSERT_TRUE(closed);
  ASSERT_TRUE(requested);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kDoorsClosed);
  EXPECT_LT(glm::length(bike->transform().position() - RouteAt(Constant_Init::playerDistanceCrossed - 5)), 1.0f);
  Advance(0.4);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  EXPECT_GT(glm::dot(bike->transform().forward(), kv::Vec3(0, 0, 1)), 0.9f);  // facing on along the route
}

}  // namespace
}  // namespace kvtest
