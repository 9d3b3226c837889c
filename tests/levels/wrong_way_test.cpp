// Riding the wrong way on level 1: the player's tracker warns on the overlay
// only after its first 8 s and only beyond 20 behind the furthest progress,
// and asks the crash handling for a put-back 3 s after a warning the player
// did not answer. The put-back itself is the crash handler's; a stand-in on
// the bike records the requests.
#include <gtest/gtest.h>

#include "game/crashes/hit_walls.h"
#include "game/crashes/player_recovery.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/autopilot.h"
#include "levels/level_fixture.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"
#include "platform/ui/widgets.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::HitWayPoint;
using kelvane::Monitor;

struct RecordedRecovery : kv::Component, kelvane::PlayerRecovery {
  int requests = 0;
  bool isCrashed() const override { return false; }
  bool cameraShake() const override { return false; }
  bool canRespawn() const override { return true; }
  void RequestRespawn() override { ++requests; }
};

class WrongWay : public LevelTest {
 protected:
  void SetUp() override {
    Open(1);
    ParkRiders();  // nobody in the way of a bike turned round
    recovery = Player()->AddComponent<RecordedRecovery>();
    Frames(1);
    tracker = PlayerTracker();
    ASSERT_EQ(tracker->recovery, recovery);
    ASSERT_EQ(tracker->wrongWay, Monitor::delegateObject->wrongWay);
  }
  // Inside way-point volumes the tracker never warns; the levels have none
  // on the road, and the tests make sure of it.
  void OffTheWayPointVolumes() {
    Get<HitWayPoint>("PlayerCar")->SetEnabled(false);
    HitWayPoint::OnWay = false;
  }
  void TurnRound() {
    Player()->GetComponent<kelvane::Autopilot>()->SetEnabled(false);
    // Ridden back unsteered the bike drifts into a wall sooner or later; a
    // wall crash is not what these tests are about.
    Get<kelvane::HitWalls>("PlayerCar")->SetEnabled(false);
    PlaceBike(tracker->progressDistance, true);
  }
  bool Warned() const { return !tracker->blinkWrongWay; }
  bool TextShown() const { return Monitor::delegateObject->wrongWay->gameObject().activeSelf(); }
  float Behind() const { return Constant_Init::playerDistanceCrossed - tracker->progressDistance; }
  // Ticks until the first request, or `seconds`; the game time it came at.
  double RequestWithin(double seconds) {
    TicksUntil([this] { return recovery->requests > 0; }, seconds);
    return world.time().time;
  }
  RecordedRecovery* recovery = nullptr;
  kelvane::WaypointProgressTracker* tracker = nullptr;
};

TEST_F(WrongWay, NoWarningInTheTrackersFirstEightSeconds) {
  const double start = world.time().time;  // the tracker started in this frame
  OffTheWayPointVolumes();
  ASSERT_TRUE(TicksUntil(Racing, 6));
  PlaceBike(60);  // as if ridden 60 along the route ...
  Ticks(30);
  ASSERT_GT(Constant_Init::playerDistanceCrossed, 50);
  PlaceBike(0, true);  // ... and turned back to the start line
  ASSERT_TRUE(TicksUntil([this] { return tracker->waitAtStart; }, 5, [this] {
    EXPECT_FALSE(Warned());
    EXPECT_FALSE(TextShown());
  }));
  EXPECT_NEAR(world.time().time - start, 8.0, 0.02);
  ASSERT_GT(Behind(), 20);
  Ticks(1);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(TextShown());
  const double warned = world.time().time;
  EXPECT_NEAR(RequestWithin(4) - warned, 3.0, 0.02);
  EXPECT_EQ(recovery->requests, 1);
}

TEST_F(WrongWay, TheWarningStartsOnlyBeyondTwentyBehind) {
  ASSERT_TRUE(Ride([this] { return tracker->waitAtStart && Constant_Init::playerDistanceCrossed > 200; }, 40));
  OffTheWayPointVolumes();
  TurnRound();
  double warned = 0;
  ASSERT_TRUE(TicksUntil([&] { return warned > 0; }, 10, [&] {
    // Strictly more than 20 behind.
    const bool due = Behind() > 20;
    EXPECT_EQ(Warned(), due) << Behind() << " behind";
    if (Warned()) warned = world.time().time;
  }));
  EXPECT_TRUE(TextShown());
  EXPECT_EQ(Monitor::gameStatus, kelvane::GameStatus::kRacing);
  Advance(2.05);
  EXPECT_EQ(Monitor::gameStatus, kelvane::GameStatus::kDoorsClosed);  // the doors close before the put-back
  EXPECT_NEAR(RequestWithin(2) - warned, 3.0, 0.02);
  TicksUntil([] { return false; }, 5.8);  // the next check waits 6 s after a request
  EXPECT_EQ(recovery->requests, 1);
}

TEST_F(WrongWay, NoWarningInsideTheWayPointVolumes) {
  ASSERT_TRUE(Ride([this] { return tracker->waitAtStart && Constant_Init::playerDistanceCrossed > 200; }, 40));
  // The levels have no such volume on the road; lay one over the whole track.
  kv::GameObject* zone = world.CreateObject("WayPointZone");
  zone->SetTag("WayPointWall");
  auto* box = zone->AddComponent<kv::BoxCollider>();
  box->isTrigger = true;
  box->size = kv::Vec3(2000, 100, 2000);
  TurnRound();
  TicksUntil([this] { return Behind() > 60; }, 10, [this] { ASSERT_FALSE(Warned()); });
  EXPECT_GT(Behind(), 60);
  TicksUntil([] { return false; }, 3.5);
  EXPECT_EQ(recovery->requests, 0);
}

}  // namespace
}  // namespace kvtest
