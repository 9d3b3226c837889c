// The route: cached waypoints and distances, route points that wrap round
// the loop, and the lap length taken at the finish waypoint.
#include "game/vehicles/kit/waypoint_circuit.h"

#include <gtest/gtest.h>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kelvane::WaypointCircuit;
using kv::Vec3;

class Circuit : public WorldTest {
 protected:
  // A 100-unit square: W0 (0,0,0), W1 (100,0,0), W2 (100,0,100), W3 (0,0,100), started.
  WaypointCircuit* Square(bool smooth = true) {
    kv::GameObject* o = world.CreateObject("Circuit");
    const Vec3 corners[] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
    for (int i = 0; i < 4; ++i) {
      world.CreateObject("W" + std::to_string(i), &o->transform())->transform().SetLocalPosition(corners[i]);
    }
    auto* c = o->AddComponent<WaypointCircuit>();
    c->smoothRoute = smooth;
    Frames(1);
    return c;
  }
};

TEST_F(Circuit, CachesEachWaypointAndTheCumulativeDistances) {
  WaypointCircuit* c = Square();
  ASSERT_EQ(c->Waypoints().size(), 4u);
  EXPECT_EQ(c->points()[2], Vec3(100, 0, 100));
  EXPECT_EQ(c->distances(), (std::vector<float>{0, 100, 200, 300, 400}));
  EXPECT_EQ(c->Length(), 400.0f);

  // An explicit list wins over the children, in its own order.
  const auto children = c->transform().children();
  c->waypoints = {children[0], children[3], children[2], children[1]};
  c->smoothRoute = false;
  c->CachePositionsAndDistances();
  EXPECT_EQ(c->Waypoints()[1], children[3]);
  EXPECT_EQ(c->GetRoutePosition(50), Vec3(0, 0, 50));  // first leg now runs up the z side
}

TEST_F(Circuit, RoutePointsWrapRoundTheLoopBothWays) {
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    WaypointCircuit* c = Square(smooth);
    const float length = c->Length();
    for (float d : {0.0f, 37.5f, 150.0f, 399.5f}) {
      const kelvane::RoutePoint here = c->GetRoutePoint(d);
      EXPECT_NEAR(glm::length(here.direction), 1.0f, 1e-5f);
      for (float laps : {-3.0f, -1.0f, 1.0f, 2.0f}) {
        const kelvane::RoutePoint again = c->GetRoutePoint(d + laps * length);
        EXPECT_LT(glm::length(again.position - here.position), 1e-3f) << d << " + " << laps << " laps";
        EXPECT_LT(glm::length(again.direction - here.direction), 1e-3f);
      }
    }
    // Through every waypoint; just short of the end is just short of the start.
    EXPECT_EQ(c->GetRoutePosition(200), Vec3(100, 0, 100));
    EXPECT_LT(glm::length(c->GetRoutePosition(-0.01f) - Vec3(0, 0, 0.01f)), 0.01f);
    world.Destroy(&c->gameObject());
    Frames(1);
  }
  WaypointCircuit* straight = Square(false);
  EXPECT_EQ(straight->GetRoutePoint(450).position, Vec3(50, 0, 0));
  EXPECT_EQ(straight->GetRoutePoint(450).direction, Vec3(1, 0, 0));
}

TEST_F(Circuit, LapLengthIsTheDistanceAtTheFinishWaypoint) {
  struct Row {
    int finish;
    float lapLength;
    bool logged;  // out of range: clamped to the loop, and said so
  };
  for (const Row& r : {Row{0, 0, false}, Row{2, 200, false}, Row{4, 400, false}, Row{9, 400, true}, Row{-2, 0, true}}) {
    SCOPED_TRACE(r.finish);
    LogCapture log;
    kelvane::MonitorState::levelFinishedPointNum = r.finish;
    kelvane::Constant_Init::TotalTrackLength = -1;
    WaypointCircuit* c = Square();
    EXPECT_EQ(kelvane::Constant_Init::TotalTrackLength, r.lapLength);
    EXPECT_EQ(log.Contains("finish waypoint"), r.logged) << log.Joined();
    world.Destroy(&c->gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace kvtest
