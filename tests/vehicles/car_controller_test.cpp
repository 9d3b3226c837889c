// The kit bike on the test track, ridden through its Drive call: speed,
// brakes, the top speed rules, handling, jumps and determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "game/state/game_state.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "vehicles/vehicle_fixture.h"

namespace kvtest {
namespace {

using kv::Vec3;

class Bike : public VehicleTest {
 protected:
  kv::Rigidbody* Body() const { return bike->GetComponent<kv::Rigidbody>(); }
  bool BothWheelsDown() const {
    for (kv::WheelCollider* w : bike->GetComponentsInChildren<kv::WheelCollider>())
      if (!w->isGrounded()) return false;
    return true;
  }
};

// The reference bike (35 units/s) needs about 4 s; the measured speed is
// never over the top speed, and the body itself stays within a hair of it.
TEST_F(Bike, FullThrottleReachesTopSpeedWithinFiveSecondsAndNeverExceedsIt) {
  ASSERT_EQ(car->MaxSpeed, 35.0f);
  rider->accelBrake = 1;
  double reachedAt = -1;
  for (int step = 1; step <= 1000; ++step) {
    Ticks(1);
    ASSERT_LE(car->CurrentSpeed, car->MaxSpeed) << "step " << step;
    ASSERT_LE(glm::dot(Body()->velocity(), bike->transform().forward()), car->MaxSpeed + 0.05f) << "step " << step;
    ASSERT_GT(bike->transform().up().y, 0.99f) << "step " << step;
    if (reachedAt < 0 && car->CurrentSpeed >= car->MaxSpeed - 0.05f) reachedAt = step * 0.01;
  }
  EXPECT_GT(reachedAt, 2.5);  // brisk, not instant
  EXPECT_LT(reachedAt, 5.0);
  EXPECT_NEAR(bike->transform().position().x, 0.0f, 0.1f);  // dead straight
  EXPECT_NEAR(car->SpeedFactor, 1.0f, 0.01f);
  EXPECT_GT(car->Revs, 0.9f);
  EXPECT_EQ(car->AccelInput, 1.0f);

  car->CurrentSpeed = 99;  // game code's value lasts until the next Drive
  Ticks(1);
  EXPECT_LE(car->CurrentSpeed, 35.0f);
}

TEST_F(Bike, BrakingFromTopSpeedStopsTheBikeWithinSixtyFiveMetres) {
  rider->accelBrake = 1;
  RunFor(6);
  const Vec3 start = bike->transform().position();
  rider->accelBrake = -1;
  int steps = 0;
  while (car->CurrentSpeed > 0.1f && steps < 1000) {
    Ticks(1);
    ++steps;
    ASSERT_GT(bike->transform().up().y, 0.99f);
    ASSERT_TRUE(BothWheelsDown());
  }
  EXPECT_LT(steps, 400);  // under 4 s from 35 units/s: about 9 units/s²
  EXPECT_LT(glm::length(bike->transform().position() - start), 65.0f);
  EXPECT_NEAR(bike->transform().position().x, 0.0f, 0.1f);
  EXPECT_EQ(car->BrakeInput, 1.0f);

  RunFor(3);  // the brake held at a standstill backs the bike up, no faster than reverseSpeed
  EXPECT_LT(car->CurrentSpeed, -1.0f);
  EXPECT_GE(car->CurrentSpeed, -car->reverseSpeed);
}

TEST_F(Bike, AKnockedDownBikeHasTopSpeedZeroAndStops) {
  rider->accelBrake = 1;
  RunFor(4);
  car->got_hit = true;
  car->isNear = true;
  Ticks(1);
  EXPECT_EQ(car->MaxSpeed, 0.0f);
  EXPECT_LE(car->CurrentSpeed, 0.0f);  // held to it in that very call
  RunFor(2);
  EXPECT_LT(Planar(Body()->velocity()), 0.5f);  // full throttle, going nowhere
  EXPECT_EQ(car->SpeedFactor, 0.0f);

  car->got_hit = false;  // back up: near the player, the scene top speed again
  RunFor(2);
  EXPECT_EQ(car->MaxSpeed, 35.0f);
  EXPECT_GT(car->CurrentSpeed, 10.0f);
}

// Scene: topSpeed 35, farAheadTopSpeed 30, farBehindTopSpeed 40. Each row
// starts from a booster's 50 to show what the rule leaves alone.
TEST_F(Bike, CatchUpFlagsPickTheTopSpeed) {
  struct Row {
    bool near, ahead, behind, hit;
    float topSpeed;
  };
  const Row rows[] = {
      {false, false, false, false, 50},  // no flag: left as it is
      {true, false, false, false, 35},   // near: the scene top speed
      {false, true, false, false, 30},   // far ahead
      {false, false, true, false, 40},   // far behind
      {true, true, true, false, 35},     // near comes first
      {false, true, true, false, 30},    // then far ahead
      {true, false, false, true, 0},     // knocked down beats every flag
      {false, false, false, true, 0},
  };
  EXPECT_EQ(car->sceneTopSpeed, 35.0f);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.near << r.ahead << r.behind << r.hit);
    car->MaxSpeed = 50;
    car->isNear = r.near;
    car->isFarAhead = r.ahead;
    car->isFarBehind = r.behind;
    car->got_hit = r.hit;
    Ticks(1);
    EXPECT_EQ(car->MaxSpeed, r.topSpeed);
  }
}

TEST_F(Bike, LeansIntoTurnsWhileTheChassisStaysUpright) {
  kv::Transform* model = bike->transform().Find("Model");
  rider->accelBrake = 1;
  RunFor(3);
  rider->steering = 0.5f;
  for (int i = 0; i < 200; ++i) {
    Ticks(1);
    ASSERT_GT(bike->transform().up().y, 0.99f);
    ASSERT_TRUE(BothWheelsDown());
  }
  EXPECT_GT(bike->transform().forward().x, 0.3f);  // turned right
  EXPECT_GT(car->leanNow(), 10.0f);
  EXPECT_LT(model->right().y, -0.15f);  // the model rolled to the right
  rider->steering = -0.5f;
  RunFor(2);
  EXPECT_LT(car->leanNow(), -10.0f);
  EXPECT_GT(model->right().y, 0.15f);
  rider->steering = 0;
  RunFor(1.5);
  EXPECT_NEAR(car->leanNow(), 0.0f, 0.5f);
  EXPECT_GT(car->CurrentSpeed, 30.0f);  // turning cost little speed
}

// Off a 15° ramp at full speed, about 6 units up and 55 along: it comes
// down on both wheels, level, and rides on.
TEST_F(Bike, LandsAJumpOnItsWheels) {
  kv::GameObject* ramp = world.CreateObject("Ramp");
  ramp->transform().SetPositionAndRotation({0, 0, -200}, kv::math::FromEuler({-15, 0, 0}));
  ramp->AddComponent<kv::BoxCollider>()->size = {6, 1, 12};
  rider->accelBrake = 1;
  bool flew = false, landed = false;
  float lowestUp = 1;
  for (int step = 0; step < 900 && !landed; ++step) {
    Ticks(1);
    const bool air = !car->IsGrounded();
    if (air && bike->transform().position().y > 2) flew = true;
    if (flew) lowestUp = std::min(lowestUp, bike->transform().up().y);
    if (flew && !air) {
      landed = true;
      EXPECT_TRUE(BothWheelsDown());
      EXPECT_LT(std::abs(bike->transform().forward().y), 0.1f);  // within 6° of level
    }
  }
  ASSERT_TRUE(landed);
  EXPECT_GT(lowestUp, 0.9f);  // never more than 25° off upright
  RunFor(2);
  EXPECT_GT(bike->transform().up().y, 0.99f);
  EXPECT_GT(car->CurrentSpeed, 25.0f);
}

// A fixed ride on a fresh copy of the track: throttle, weaving, a brake.
uint64_t Ride(float weave) {
  kv::World world;
  kv::PhysicsSystem physics;
  EXPECT_TRUE(LoadTestTrack(world, physics)) << world.scenes().lastError();
  TestRider* rider = world.Find("Bike")->GetComponent<TestRider>();
  for (int step = 0; step < 800; ++step) {
    const float t = static_cast<float>(step) * 0.01f;
    rider->steering = weave * std::sin(1.3f * t);
    rider->accelBrake = step < 600 ? 1.0f : -0.7f;
    world.Frame(0.01);
  }
  const uint64_t hash = physics.HashState();
  world.RemoveSubsystem(&physics);
  return hash;
}

TEST(BikeDeterminism, TheSameRideGivesTheSameState) {
  kv::log::SetStderr(false);
  const uint64_t first = Ride(0.4f);
  EXPECT_EQ(first, Ride(0.4f));
  EXPECT_NE(first, Ride(0.41f));
  kelvane::ResetGameState();
  kv::log::SetStderr(true);
}

}  // namespace
}  // namespace kvtest
