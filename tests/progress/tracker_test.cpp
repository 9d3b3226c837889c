// Route progress, the wrong-way warning and the put-back request, with the
// player's bike moved by hand along a square route.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/crashes/player_recovery.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/physics/components.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::HitWayPoint;

struct FakeRecovery : kv::Component, kelvane::PlayerRecovery {
  bool crashed = false, respawnFree = true;
  int requests = 0;
  bool isCrashed() const override { return crashed; }
  bool cameraShake() const override { return false; }
  bool canRespawn() const override { return respawnFree; }
  void RequestRespawn() override { ++requests; }
};

class Tracker : public GameTest {
 protected:
  void SetUp() override {
    Load("Essential");
    kv::GameObject* route = world.CreateObject("Route");
    route->SetActive(false);
    // A 200 x 200 square, corners every 100 along each side.
    const kv::Vec3 pts[] = {{0, 0, 0},     {0, 0, 100},   {0, 0, 200},   {100, 0, 200}, {200, 0, 200},
                            {200, 0, 100}, {200, 0, 0},   {100, 0, 0}};
    for (int i = 0; i < 8; ++i) world.CreateObject("WP" + std::to_string(i), &route->transform())->transform().SetPosition(pts[i]);
    circuit = route->AddComponent<kelvane::WaypointCircuit>();
    route->SetActive(true);
    player = world.CreateObject("PlayerCar");
    player->SetActive(false);
    recovery = player->AddComponent<FakeRecovery>();
    tracker = player->AddComponent<kelvane::WaypointProgressTracker>();
    tracker->circuit = circuit;
    player->SetActive(true);
    Constant_Init::gameState = kelvane::GameState::kRacing;
    Frames(1);
  }
  // Moves the bike to `z` on the first straight, over `seconds` of frames.
  void RideTo(float z, double seconds = 1.0) {
    const kv::Vec3 from = player->transform().position();
    const int n = static_cast<int>(seconds * 60);
    for (int i = 1; i <= n; ++i) {
      player->transform().SetPosition(kv::math::Lerp(from, kv::Vec3(0, 0, z), static_cast<float>(i) / n));
      Frames(1);
    }
  }
  bool WarningShown() { return kelvane::Monitor::delegateObject->wrongWay->gameObject().activeSelf(); }
  kelvane::WaypointCircuit* circuit = nullptr;
  kv::GameObject* player = nullptr;
  FakeRecovery* recovery = nullptr;
  kelvane::WaypointProgressTracker* tracker = nullptr;
};

TEST_F(Tracker, ProgressFollowsTheRiderButThePlayersPublishedValueKeepsItsMaximum) {
  RideTo(80, 2.0);
  const float best = Constant_Init::playerDistanceCrossed;
  EXPECT_NEAR(best, 80, 10);  // distances run along the smoothed route
  RideTo(40, 2.0);
  EXPECT_LT(tracker->progressDistance, best - 25);
  EXPECT_EQ(Constant_Init::playerDistanceCrossed, best);
  EXPECT_GT(tracker->target->position().z, 40);  // the steering target runs ahead
  EXPECT_EQ(kelvane::UtilsClass::GetCarIndex("ComputerCar-3"), 2);
  EXPECT_EQ(kelvane::UtilsClass::GetCarIndex("Somebody"), 0);
}

TEST_F(Tracker, TheWarningWaitsEightSecondsAndStartsOnlyBeyondTwentyBack) {
  RideTo(100, 2.0);
  RideTo(70, 1.0);  // 30 back, but inside the first 8 s
  EXPECT_FALSE(tracker->waitAtStart);
  Frames(10);
  EXPECT_FALSE(WarningShown());
  RideTo(100, 1.0);
  Advance(5.5);
  ASSERT_TRUE(tracker->waitAtStart);
  // 20 behind the furthest progress exactly: nothing (the margin is strict).
  const float best = Constant_Init::playerDistanceCrossed;
  tracker->progressDistance = best - 20;
  player->transform().SetPosition({0, 0, best - 20});
  Frames(1);
  EXPECT_FALSE(WarningShown());
  EXPECT_TRUE(tracker->blinkWrongWay);
  RideTo(best - 40, 0.5);
  EXPECT_FALSE(tracker->blinkWrongWay);
  Advance(3.2);
  EXPECT_EQ(recovery->requests, 1);  // no recovery within 3 s: put back
}

TEST_F(Tracker, RecoveringInTimeOrACrashMeansNoPutBack) {
  RideTo(100, 1.0);
  Advance(8.0);
  recovery->crashed = true;
  RideTo(60, 0.5);
  EXPECT_TRUE(tracker->blinkWrongWay);  // no warning during a crash
  recovery->crashed = false;
  Frames(1);
  EXPECT_FALSE(tracker->blinkWrongWay);
  kelvane::Monitor::gameStatus = kelvane::GameStatus::kRacing;
  RideTo(130, 1.5);  // pushes the best progress more than 20 further within 3 s
  Advance(0.6);
  EXPECT_EQ(kelvane::Monitor::gameStatus, kelvane::GameStatus::kDoorsClosed);
  Advance(1.0);
  EXPECT_EQ(recovery->requests, 0);
  EXPECT_EQ(kelvane::Monitor::gameStatus, kelvane::GameStatus::kRacing);  // no put-back: the doors open again
}

TEST_F(Tracker, LeavingAWayPointWallKeepsOnWayForASecond) {
  kv::GameObject* wall = world.CreateObject("wall");
  wall->SetTag("WayPointWall");
  auto* hit = player->AddComponent<HitWayPoint>();
  auto* c = wall->AddComponent<kv::BoxCollider>();  // no physics here: only its object's tag matters
  hit->OnTriggerStay(*c);
  EXPECT_TRUE(HitWayPoint::OnWay);
  hit->OnTriggerExit(*c);
  Advance(0.9);
  EXPECT_TRUE(HitWayPoint::OnWay);
  Advance(0.2);
  EXPECT_FALSE(HitWayPoint::OnWay);
}

// A route point depends on the distance alone, not on what was asked
// before it: on leg ends, off the lap either way, jumping back and forth.
TEST_F(Tracker, ARoutePointIsTheSameWhateverWasAskedBefore) {
  const std::vector<float> asked = {0.0f,   -0.0f,  1e-7f,   99.99f,  100.0f, 100.01f, 250.0f, 399.5f,
                                    400.0f, 650.0f, 799.99f, 800.0f,  801.0f, -1.0f,   -799.0f, 3.0f};
  std::vector<kelvane::RoutePoint> first;
  for (float d : asked) first.push_back(circuit->GetRoutePoint(d));
  for (int order = 0; order < 3; ++order)
    for (size_t k = 0; k < asked.size(); ++k) {
      const size_t i = order == 0 ? asked.size() - 1 - k : (k * (order == 1 ? 7 : 5)) % asked.size();
      const kelvane::RoutePoint p = circuit->GetRoutePoint(asked[i]);
      EXPECT_EQ(std::memcmp(&p.position, &first[i].position, sizeof p.position), 0) << asked[i];
      EXPECT_EQ(std::memcmp(&p.direction, &first[i].direction, sizeof p.direction), 0) << asked[i];
    }
}

TEST(WaypointLayout, DropsAreNumberedWithThreeDigits) {
  EXPECT_EQ(kelvane::WaypintIns::NameFor(9), "Waypoint_009");
  EXPECT_EQ(kelvane::WaypintIns::NameFor(10), "Waypoint_010");
  EXPECT_EQ(kelvane::WaypintIns::NameFor(100), "Waypoint_100");
  EXPECT_EQ(kelvane::WaypintIns::NameFor(1000), "");
}

}  // namespace
}  // namespace kvtest
