// A computer rider's crashes and its put-back, seen through a real camera:
// one rider beside a side wall on a square route, the camera at the start
// looking up the first straight, where the rider is. Turning the camera
// round takes the rider out of view.
#include <gtest/gtest.h>

#include <string>

#include "game/crashes/enemy_fall.h"
#include "game/crashes/enemy_hit_walls.h"
#include "game/crashes/enemy_visibility.h"
#include "game/crashes/spawn_enemy_bike.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/car_controller.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "game/vehicles/rider_animation.h"
#include "platform/core/game_object.h"
#include "platform/graphics/components.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::MonitorState;

// What the crash handler left at the moment of the wall contact (it runs
// first on the object), before anything later in the frame could change it.
struct AtContact : kv::Component {
  int contacts = 0;
  std::string look;
  bool knockedDown = false;
  int counted = 0;
  void OnCollisionEnter(const kv::Collision& c) override {
    if (!c.gameObject || !c.gameObject->CompareTag("SideWalls")) return;
    ++contacts;
    look = gameObject().transform().Find("Body")->gameObject().GetComponent<kv::MeshRenderer>()->materials.at(0);
    knockedDown = GetComponent<kelvane::CarController>()->got_hit;
    counted = MonitorState::currentEnemiesCrashCount;
  }
};

constexpr float kRiderZ = 30;  // the rider's place on the first straight

class RiderCrash : public GameTest {
 protected:
  RiderCrash() : GameTest(nullptr, {.physics = true}) {}
  void SetUp() override {
    kv::GameObject* route = world.CreateObject("Route");
    route->SetActive(false);
    const kv::Vec3 corners[] = {{0, 0, 0},     {0, 0, 100},   {0, 0, 200}, {100, 0, 200},
                                {200, 0, 200}, {200, 0, 100}, {200, 0, 0}, {100, 0, 0}};
    for (int i = 0; i < 8; ++i)
      world.CreateObject("WP" + std::to_string(i), &route->transform())->transform().SetPosition(corners[i]);
    circuit = route->AddComponent<kelvane::WaypointCircuit>();
    route->SetActive(true);

    camera = world.CreateObject("Main Camera");
    camera->AddComponent<kv::Camera>();  // at the origin, looking along +z
    if (!StartsInView()) LookAway();

    kv::GameObject* wall = world.CreateObject("Wall");
    wall->SetTag("SideWalls");
    wall->transform().SetPosition({1.5f, 1, kRiderZ});
    wall->AddComponent<kv::BoxCollider>()->size = {1, 4, 20};

    rider = world.CreateObject("ComputerCar-1");
    rider->SetActive(false);
    rider->transform().SetPosition({0, 1, kRiderZ});
    rider->AddComponent<kv::Rigidbody>()->useGravity = false;
    rider->AddComponent<kv::BoxCollider>()->size = {0.4f, 0.6f, 1.6f};
    car = rider->AddComponent<kelvane::CarController>();
    car->farAheadTopSpeed = 30, car->farBehindTopSpeed = 40;
    tracker = rider->AddComponent<kelvane::WaypointProgressTracker>();
    tracker->circuit = circuit;
    anim = rider->AddComponent<kelvane::AnimationController>();
    hit = rider->AddComponent<kelvane::EnemyHitWalls>();
    rider->AddComponent<kelvane::EnemyFall>();
    spawner = rider->AddComponent<kelvane::SpawnEnemyBike>();
    spawner->carIndex = 0;
    probe = rider->AddComponent<AtContact>();
    kv::GameObject* body = world.CreateObject("Body", &rider->transform());
    bodyMesh = body->AddComponent<kv::MeshRenderer>();
    bodyMesh->materials = {"bike_red"};
    body->AddComponent<kelvane::EnemyVisibility>();
    thrown = world.CreateObject("ThrownRider", &rider->transform());
    thrown->SetActive(false);
    hit->Car = body;
    hit->root = thrown;
    hit->exp = world.scenes().FindTemplate("explosion");
    ASSERT_TRUE(hit->exp) << world.scenes().lastError();
    hit->body = "bike_red", hit->tyre = "bike_tyre", hit->blast = "burnt";
    rider->SetActive(true);
    Constant_Init::gameState = kelvane::GameState::kRacing;
    Frames(2);
  }
  virtual bool StartsInView() const { return true; }

  void LookAway() { camera->transform().SetEulerAngles({0, 180, 0}); }
  // Pushes the rider sideways into the wall until it touches it, then stops it there.
  void RideIntoTheWall() {
    auto* rb = rider->GetComponent<kv::Rigidbody>();
    rb->SetVelocity({4, 0, 0});
    for (int i = 0; i < 100 && probe->contacts == 0; ++i) Ticks(1);
    ASSERT_EQ(probe->contacts, 1);
    rb->SetVelocity(kv::Vec3(0));
  }
  std::string Look() const { return bodyMesh->materials.at(0); }

  kelvane::WaypointCircuit* circuit = nullptr;
  kv::GameObject* camera = nullptr;
  kv::GameObject* rider = nullptr;
  kv::GameObject* thrown = nullptr;
  kelvane::CarController* car = nullptr;
  kelvane::WaypointProgressTracker* tracker = nullptr;
  kelvane::AnimationController* anim = nullptr;
  kelvane::EnemyHitWalls* hit = nullptr;
  kelvane::SpawnEnemyBike* spawner = nullptr;
  AtContact* probe = nullptr;
  kv::MeshRenderer* bodyMesh = nullptr;
};

TEST_F(RiderCrash, InViewItCountsAndStaysDownUntilTheCameraLosesIt) {
  EXPECT_FALSE(spawner->spawn);  // seen
  RideIntoTheWall();
  EXPECT_EQ(MonitorState::currentEnemiesCrashCount, 1);
  EXPECT_EQ(Look(), "burnt");
  EXPECT_TRUE(hit->enemy_gotHit);
  EXPECT_TRUE(car->got_hit);
  EXPECT_TRUE(thrown->activeSelf());
  EXPECT_FALSE(anim->enabled());
  kv::GameObject* blast = world.Find("explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->transform().parent(), nullptr);  // left where the bike hit
  EXPECT_NEAR(blast->transform().position().z, kRiderZ, 0.5f);

  // In view it is never put back.
  const kv::Vec3 down = rider->transform().position();
  Advance(2.0);
  EXPECT_TRUE(hit->enemy_gotHit);
  EXPECT_EQ(Look(), "burnt");
  EXPECT_LT(glm::length(rider->transform().position() - down), 2.5f);  // a put-back lifts it 5

  // The camera loses it: at the end of this frame...
  LookAway();
  Frames(1);
  EXPECT_TRUE(spawner->spawn);
  EXPECT_TRUE(hit->enemy_gotHit);
  // ...and back on the route in the next, 10 behind its progress and 5 up.
  Frames(1);
  EXPECT_FALSE(hit->enemy_gotHit);
  const float progress = Constant_Init::cPlayerDistanceCrossed[0];
  EXPECT_GT(progress, kRiderZ - 10);
  const kv::Vec3 expected = circuit->GetRoutePosition(progress - 10) + kv::Vec3(0, 5, 0);
  EXPECT_NEAR(glm::length(rider->transform().position() - expected), 0, 1e-3f);
  EXPECT_FALSE(car->got_hit);
  EXPECT_EQ(Look(), "bike_red");
  EXPECT_FALSE(thrown->activeSelf());
  EXPECT_TRUE(anim->enabled());
  EXPECT_EQ(MonitorState::currentEnemiesCrashCount, 1);
}

TEST_F(RiderCrash, OutOfViewItBurnsAndStopsButDoesNotCount) {
  LookAway();
  Frames(1);
  ASSERT_TRUE(spawner->spawn);
  RideIntoTheWall();
  EXPECT_EQ(probe->look, "burnt");
  EXPECT_TRUE(probe->knockedDown);
  EXPECT_EQ(probe->counted, 0);
  EXPECT_NE(world.Find("explosion"), nullptr);
  // Nobody sees it: it is back on the route in the same frame.
  EXPECT_FALSE(hit->enemy_gotHit);
  EXPECT_EQ(Look(), "bike_red");
  EXPECT_EQ(MonitorState::currentEnemiesCrashCount, 0);
}

TEST_F(RiderCrash, OnlyARunningRaceCrashes) {
  Constant_Init::gameState = kelvane::GameState::kCrashing;  // the player's crash under way
  RideIntoTheWall();
  EXPECT_FALSE(hit->enemy_gotHit);
  EXPECT_FALSE(car->got_hit);
  EXPECT_EQ(Look(), "bike_red");
  EXPECT_EQ(MonitorState::currentEnemiesCrashCount, 0);
}

TEST_F(RiderCrash, TouchingThePlayerKnocksTheRiderOffButNotTheBike) {
  kv::GameObject* player = world.CreateObject("PlayerCollider");
  player->SetTag("PlayerCollider");
  player->transform().SetPosition({0, 1, kRiderZ + 10});
  auto* box = player->AddComponent<kv::BoxCollider>();
  box->size = {0.7f, 0.7f, 1.9f};
  box->isTrigger = true;
  Ticks(2);
  EXPECT_FALSE(hit->enemy_gotHit);
  player->transform().SetPosition({0, 1, kRiderZ + 1});
  Ticks(2);
  EXPECT_TRUE(hit->enemy_gotHit);
  EXPECT_FALSE(anim->enabled());
  EXPECT_FALSE(car->got_hit);  // keeps its speed rules
  EXPECT_EQ(Look(), "bike_red");
  Advance(1.0);
  EXPECT_TRUE(hit->enemy_gotHit);  // down while in view
}

// The camera never had the rider in view: it counts as off screen all along.
class RiderNeverSeen : public RiderCrash {
 protected:
  bool StartsInView() const override { return false; }
};

TEST_F(RiderNeverSeen, ACrashBeforeThePlayerEverSawTheRiderIsPutBack) {
  EXPECT_TRUE(spawner->spawn);
  RideIntoTheWall();
  EXPECT_EQ(probe->look, "burnt");
  EXPECT_FALSE(hit->enemy_gotHit);
  EXPECT_EQ(Look(), "bike_red");
}

}  // namespace
}  // namespace kvtest
