// The computer rider's driver on a real kit bike: the test track
// (content/scenes/ai_track.json) is a flat ground tagged "Ground" with an
// eight-waypoint circuit, and one rider "ComputerCar-1" with its route
// tracker and driver, in a headless game with the physics service.
#include "game/vehicles/car_ai_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "scenarios/flat_ground.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/game_harness.h"

namespace kvtest {

// Gives its object's MeshCollider a flat square grid at height 0.
class AiTrackGround : public kv::Component {
  KV_COMPONENT(AiTrackGround)
 public:
  float half = 100;    // metres from the centre to each edge
  int32_t cells = 10;  // quads along each edge
  static void Reflect(kv::Fields<AiTrackGround>& f) {
    f.Add("half", &AiTrackGround::half);
    f.Add("cells", &AiTrackGround::cells);
  }
  void Awake() override {
    kvscenario::GridMesh g = kvscenario::FlatGrid(half, cells);
    GetComponent<kv::MeshCollider>()->SetMesh(std::move(g.positions), std::move(g.indices));
  }
};
KV_REGISTER_COMPONENT(AiTrackGround)

namespace {

using kelvane::CarAIControl;
using kelvane::Constant_Init;
using kelvane::GameState::kNotStarted;
using kelvane::GameState::kRacing;

class AiRider : public GameTest {
 protected:
  AiRider() : GameTest(nullptr, {.physics = true}) {}
  void SetUp() override {
    kelvane::MonitorState::levelFinishedPointNum = 8;  // a lap is the whole loop
    ASSERT_TRUE(world.scenes().SetContentRoot(std::string(KELVANE_SOURCE_DIR) + "/tests/ai_riders/content"));
    Load("ai_track");
    bike = world.Find("ComputerCar-1");
    ASSERT_NE(bike, nullptr);
    ai = bike->GetComponent<CarAIControl>();
    car = bike->GetComponent<kelvane::CarController>();
    circuit = Get<kelvane::WaypointCircuit>("Circuit");
    ASSERT_TRUE(ai && car && circuit);
    Ticks(100);  // 1 s of countdown: settle on the springs
  }

  void RunFor(double seconds) { Ticks(static_cast<int>(seconds / world.time().fixedDeltaTime + 0.5)); }
  float Progress() const { return Constant_Init::cPlayerDistanceCrossed[0]; }
  kv::Vec3 BikePos() const { return bike->transform().position(); }
  // Planar distance from the bike to the route's centre line.
  float OffRoute() const {
    float best = 1e9f;
    for (float d = 0; d < circuit->Length(); d += 1.0f) {
      const kv::Vec3 p = circuit->GetRoutePosition(d) - BikePos();
      best = std::min(best, std::sqrt(p.x * p.x + p.z * p.z));
    }
    return best;
  }
  // Aims the rider at its own marker, out of the route tracker's hands.
  kv::Transform* OwnTarget() {
    kv::Transform* t = &world.CreateObject("FixedTarget")->transform();
    ai->SetTarget(t);
    return t;
  }

  kv::GameObject* bike = nullptr;
  CarAIControl* ai = nullptr;
  kelvane::CarController* car = nullptr;
  kelvane::WaypointCircuit* circuit = nullptr;
};

TEST_F(AiRider, WaitsForTheStartWithTheExhaustFlickeringAndNoDust) {
  const kv::Vec3 start = BikePos();
  const kv::GameObject* exhaust = &ai->exhaust->gameObject();
  int lit = 0, dark = 0;
  for (int i = 0; i < 300; ++i) {  // 3 s more of countdown
    Ticks(1);
    (exhaust->activeSelf() ? lit : dark)++;
    ASSERT_FALSE(ai->smokeObject->activeSelf());
  }
  EXPECT_GT(lit, 100);
  EXPECT_GT(dark, 100);
  EXPECT_LT(glm::length(BikePos() - start), 0.05f);
  EXPECT_EQ(car->AccelInput, 0);
  EXPECT_TRUE(ai->driving);

  Constant_Init::gameState = kRacing;
  Ticks(1);
  EXPECT_TRUE(ai->smokeObject->activeSelf());  // the dust comes on with the start
  RunFor(3);
  EXPECT_GT(glm::length(BikePos() - start), 5);
}

TEST_F(AiRider, LapsTheTrackOnTheRoadAndStopsWhenItHasCoveredTheRaceDistance) {
  Constant_Init::noOfLaps = 1;
  Constant_Init::gameState = kRacing;
  const float lap = Constant_Init::TotalTrackLength;
  ASSERT_GT(lap, 1500);
  float last = Progress();
  float fastest = 0;
  int ticks = 0;
  while (Progress() < lap) {
    ASSERT_TRUE(ai->driving) << "stopped at " << Progress() << " of " << lap;
    ASSERT_LT(ticks, 15000) << "progress " << Progress();
    Ticks(1);
    fastest = std::max(fastest, car->CurrentSpeed);
    if (++ticks % 200 == 0) {  // every 2 s
      if (ticks > 600) {
        ASSERT_GT(Progress() - last, 20) << "stalled after " << ticks << " steps";  // 10 units/s at least
      }
      ASSERT_LT(OffRoute(), 10) << "left the road at progress " << Progress();
      ASSERT_GT(bike->transform().up().y, 0.8f) << "fell over at progress " << Progress();
      last = Progress();
    }
  }
  EXPECT_GT(fastest, 30);  // full speed on the straights

  // The finish is taken at the next step, with the game still running.
  ASSERT_TRUE(ai->driving);
  Ticks(1);
  EXPECT_FALSE(ai->driving);
  EXPECT_TRUE(ai->stand);
  EXPECT_FALSE(ai->exhaust->gameObject().activeSelf());
  EXPECT_EQ(Constant_Init::gameState, kRacing);
  RunFor(8);
  EXPECT_LT(std::abs(car->CurrentSpeed), 0.5f);  // braked to a stop
  EXPECT_FALSE(ai->exhaust->gameObject().activeSelf());
}

TEST_F(AiRider, DesiredSpeedFollowsTheDistanceToTheTarget) {
  ai->brakeCondition = CarAIControl::BrakeCondition::TargetDistance;
  Constant_Init::gameState = kRacing;
  kv::Transform* t = OwnTarget();
  const float top = car->MaxSpeed;
  ASSERT_EQ(top, 35);
  struct Case {
    float distance;  // world units ahead
    float wanted;    // share of the top speed
  } cases[] = {{250, 1.0f}, {100, 1.0f}, {50, 0.525f}, {0, 0.05f}};
  for (const Case& c : cases) {
    car->rigidbody()->SetVelocity(kv::Vec3(0));
    car->rigidbody()->SetAngularVelocity(kv::Vec3(0));
    t->SetPosition(BikePos() + bike->transform().forward() * c.distance);
    Ticks(1);
    EXPECT_NEAR(ai->desiredSpeed, c.wanted * top, 0.02f * top) << "target " << c.distance << " away";
  }
}

TEST_F(AiRider, ASlowRiderJudgesTheCornerByItsFacing) {
  ai->brakeCondition = CarAIControl::BrakeCondition::TargetDirectionDifference;
  Constant_Init::gameState = kRacing;
  kv::Transform* t = OwnTarget();
  const float top = car->MaxSpeed;
  const kv::Vec3 facing = bike->transform().forward();
  const kv::Vec3 side = bike->transform().right();
  struct Case {
    float sideways;  // share of the top speed, sliding sideways
    bool byFacing;
  } cases[] = {{0.09f, true}, {0.2f, false}};
  for (const Case& c : cases) {
    t->SetPosition(BikePos() + facing * 200.0f);
    t->SetRotation(bike->transform().rotation());  // the route runs straight on
    car->rigidbody()->SetVelocity(side * (c.sideways * top));
    car->rigidbody()->SetAngularVelocity(kv::Vec3(0));
    Ticks(1);
    if (c.byFacing) {
      EXPECT_GT(glm::dot(ai->heading, facing), 0.99f);
      EXPECT_NEAR(ai->desiredSpeed, top, 0.01f * top);
    } else {
      EXPECT_GT(glm::dot(ai->heading, side), 0.99f);
      EXPECT_NEAR(ai->desiredSpeed, 0.05f * top, 0.01f * top);  // a right angle is full caution
    }
  }
}

TEST_F(AiRider, TheRiderBehindSlowsAndAimsAwayWhileTouchingAndForASecondAfter) {
  CarAIControl* behind = nullptr;
  for (CarAIControl* c : world.FindObjectsOfType<CarAIControl>(true))
    if (c->gameObject().name() == "ComputerCar-2") behind = c;
  ASSERT_NE(behind, nullptr);
  behind->gameObject().SetActive(true);  // 12 back, 0.3 to the left of the standing rider
  ai->driving = false;
  Ticks(100);
  Constant_Init::gameState = kRacing;
  const float top = behind->carController->MaxSpeed;
  int steps = 0;
  while (behind->avoidOtherCarTime == 0) {
    ASSERT_LT(++steps, 800) << "never touched";
    Ticks(1);
  }
  EXPECT_NEAR(behind->avoidOtherCarTime, world.time().time + 1, 1e-3);
  EXPECT_EQ(behind->avoidOtherCarSlowdown, 0.5f);
  EXPECT_EQ(behind->avoidPathOffset, -3.0f);   // the other is to its right: aim left
  EXPECT_EQ(ai->avoidOtherCarSlowdown, 1.0f);  // the one in front keeps its pace...
  EXPECT_EQ(ai->avoidPathOffset, 3.0f);        // ...and aims away too
  // The aim moves 3 along the target's right, to the left here.
  const kv::Transform& self = behind->transform();
  const kv::Vec3 aim = self.InverseTransformPoint(behind->target->position() - 3.0f * behind->target->right());
  const float steer = std::clamp(std::atan2(aim.x, aim.z) * 57.29578f * 0.05f, -1.0f, 1.0f);
  Ticks(1);
  EXPECT_NEAR(behind->desiredSpeed, 0.5f * top, 1e-3f);
  EXPECT_NEAR(behind->inputSteer, steer, 1e-4f);
  EXPECT_LT(behind->inputSteer, 0);

  // Slowed while the other is still ahead, aside until a second after the
  // last contact, then the full speed again.
  while (world.time().time < behind->avoidOtherCarTime) {
    ASSERT_LT(++steps, 2000) << "still touching";
    const double until = behind->avoidOtherCarTime;
    const float slowdown = behind->avoidOtherCarSlowdown;
    Ticks(1);
    if (world.time().time < until - 0.005) {
      EXPECT_NEAR(behind->desiredSpeed, slowdown * top, 1e-3f);
    }
  }
  Ticks(1);
  EXPECT_NEAR(behind->desiredSpeed, top, 1e-3f);
}

}  // namespace
}  // namespace kvtest
