// After a crash: the alert's tip fits the level, and Continue puts the rider
// back on the racing line, clear of the rivals, facing along the route.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/localization/strings.h"
#include "game/race/crash_alert.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/autopilot.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "levels/level_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/components.h"
#include "platform/ui/widgets.h"
#include "support/wall_ahead.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
namespace GameState = kelvane::GameState;

// Collects the crash alert's tips on two levels, and then checks where Continue puts a crashed
// rider. The second test rides on autopilot, crashes into a wall, parks a rival at the expected
// return point and calls the alert's onContinue. It then measures the bike against the route, so
// each stage depends on the race state the one before it left.
class CrashContinue : public LevelTest {
 protected:
  void CrashIntoAWall() {
    PutWallAhead(world, Player()->transform(), 8.0f);
  }
};

TEST_F(CrashContinue, TheTipFitsTheLevel) {
  for (const int level : {1, 6}) {
    if (level == 1) Open(1);
    else Load("level_6");
    Frames(2);
    auto* alert = world.FindObjectOfType<kelvane::ButtonHandler>();
    ASSERT_NE(alert, nullptr);
    std::set<std::string> seen;
    // Tips are drawn at random, so one call proves nothing; sixty draws gather the set whose size
    // and contents are checked.
    for (int i = 0; i < 60; ++i) {
      alert->ShowRandomTip();
      seen.insert(alert->helpText ? alert->helpText->text : std::string());
    }
    const bool jumpTip = seen.count(kelvane::ScreenTexts::TIP_JUMP) > 0;
    EXPECT_EQ(jumpTip, level == 6) << "level " << level << ": hurdles only on level 6";
    EXPECT_EQ(seen.size(), level == 6 ? 3u : 2u) << "level " << level;
  }
}

TEST_F(CrashContinue, ContinuePutsTheRiderOnTheLineClearOfRivalsFacingTheRoute) {
  Open(1);
  ASSERT_TRUE(Ride([] { return Racing() && Constant_Init::playerDistanceCrossed > 60; }, 20));
  // With the autopilot off, nothing steers the bike away from the wall. The wait below uses
  // TicksUntil because Ride would call onContinue as soon as it saw the crash.
  Player()->GetComponent<kelvane::Autopilot>()->SetEnabled(false);
  CrashIntoAWall();
  ASSERT_TRUE(TicksUntil([] { return Constant_Init::gameState == GameState::kCrashed; }, 4));
  // A rival stands where the bike would be put back.
  const kelvane::WaypointCircuit* route = PlayerTracker()->circuit;
  const float due = Constant_Init::playerDistanceCrossed - 5;
  kv::GameObject* rival = world.Find("ComputerCar-1");
  auto* body = rival->GetComponent<kv::Rigidbody>();
  body->SetKinematic(true);  // parked there
  body->MovePosition(route->GetRoutePosition(due));
  Frames(1);
  world.FindObjectOfType<kelvane::ButtonHandler>()->onContinue();
  // The condition is never true, so this just runs 0.6 s of ticks and its false result is ignored.
  TicksUntil([] { return false; }, 0.6);  // the put-back runs
  const kv::Transform& bike = Player()->transform();
  EXPECT_GT(glm::distance(bike.position(), rival->transform().position()), 5.0f) << "clear of the rival";
  // On the line: near the route's centre, facing along it.
  float best = 1e9f, along = 0;
  // Samples the route every half unit and keeps the nearest point's distance in along. With 63
  // crossed, due is 58 and the scan runs from -2 to 63.
  for (float d = due - 60; d <= due + 5; d += 0.5f)
    if (const float gap = glm::distance(route->GetRoutePosition(d), bike.position()); gap < best) best = gap, along = d;
  EXPECT_LT(best, 1.5f) << "on the racing line";
  const kv::Vec3 dir = route->GetRoutePoint(along).direction;
  const kv::Vec3 fwd = bike.forward();
  // Height is dropped so that slope or pitch doesn't count; a dot product of 0.95 allows about 18
  // degrees of heading error.
  EXPECT_GT(glm::dot(glm::normalize(kv::Vec3(fwd.x, 0, fwd.z)), glm::normalize(kv::Vec3(dir.x, 0, dir.z))), 0.95f)
      << "facing the route";
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
}

}  // namespace
}  // namespace kvtest
