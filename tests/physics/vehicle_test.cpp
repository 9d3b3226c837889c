// Raycast vehicles on a triangle-mesh ground.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_test_util.h"

namespace kv::phys {
namespace {

using test::kDt;

class PhysicsVehicle : public ::testing::Test {
 protected:
  void SetUp() override {
    ground = world.AddBody(test::MeshBody(grid));
    quad = test::AddQuad(world, {0, 0.7f, 0}, &chassis);
    ASSERT_TRUE(world.IsValid(quad));
    Settle();
  }
  // 150 steps of 0.01 s give the suspension 1.5 s to come to rest, so tests start from a standing
  // vehicle.
  void Settle() {
    for (int i = 0; i < 150; ++i) world.Step(kDt);
  }
  // The input is set once, before the steps, and stays in force after the call returns until the
  // next one replaces it.
  void Drive(const VehicleInput& input, int steps) {
    world.SetVehicleInput(quad, input);
    for (int i = 0; i < steps; ++i) world.Step(kDt);
  }

  test::Mesh grid = test::FlatGrid(200.0f, 0.0f, 40);
  World world;
  BodyId ground, chassis;
  VehicleId quad;
};

TEST_F(PhysicsVehicle, RestsOnAllWheels) {
  ASSERT_EQ(world.WheelCount(quad), 4);
  // The wheels are placed symmetrically about a centre of mass at x = z = 0, so each carries a
  // quarter of the weight.
  for (int i = 0; i < 4; ++i) {
    const WheelState w = world.Wheel(quad, i);
    EXPECT_TRUE(w.grounded) << i;
    EXPECT_EQ(w.groundBody, ground) << i;
    EXPECT_NEAR(w.hitPoint.y, 0.0f, 1e-4f);
    EXPECT_NEAR(w.hitNormal.y, 1.0f, 1e-4f);
    // 150 kg on four 12000 N/m springs sags about 3 cm.
    EXPECT_NEAR(w.compression, 150.0f * 9.81f / 4.0f / 12000.0f, 0.01f) << i;
    EXPECT_NEAR(w.position.y, 0.30f, 0.01f);  // wheel centre one radius up
  }
  EXPECT_NEAR(world.ForwardSpeed(quad), 0.0f, 1e-3f);
}

TEST_F(PhysicsVehicle, MotorAcceleratesAndBrakesStop) {
  Drive({.motorTorque = 150.0f}, 200);  // 2 s, 2 x 150 N m at 0.3 m: 1000 N on 150 kg
  const float speed = world.ForwardSpeed(quad);
  // Without losses, 1000 N / 150 kg = 6.67 m/s2 gives 13.3 m/s after 2 s. The upper bound sits
  // just above that; the lower one leaves room for slip and drag.
  EXPECT_GT(speed, 8.0f);
  EXPECT_LT(speed, 14.0f);
  EXPECT_GT(world.Position(chassis).z, 8.0f);
  EXPECT_NEAR(world.Position(chassis).x, 0.0f, 0.05f);
  const WheelState rear = world.Wheel(quad, 2);
  // Rolling without slip: at 12 m/s, 12 / 0.30 = 40 rad/s, or about 382 rpm. Wheel 2 is a driven
  // rear wheel, so 5 rpm is allowed for slip.
  EXPECT_NEAR(rear.rpm, speed / 0.30f * 60.0f / (2.0f * 3.14159265f), 5.0f);
  EXPECT_GE(rear.forwardSlip, 0.0f);

  Drive({.brakeTorque = 300.0f}, 300);
  EXPECT_NEAR(world.ForwardSpeed(quad), 0.0f, 0.05f);
  const Vec3 stopped = world.Position(chassis);
  // Another second on the brakes: the vehicle must hold its place, not creep.
  Drive({.brakeTorque = 300.0f}, 100);
  EXPECT_NEAR(glm::length(world.Position(chassis) - stopped), 0.0f, 0.01f);
}

TEST_F(PhysicsVehicle, PositiveSteeringTurnsRight) {
  Drive({.motorTorque = 100.0f, .steerAngle = 15.0f}, 300);
  EXPECT_GT(world.Position(chassis).x, 2.0f);
  EXPECT_FLOAT_EQ(world.Wheel(quad, 0).steerAngle, 15.0f);
  EXPECT_FLOAT_EQ(world.Wheel(quad, 2).steerAngle, 0.0f);
  // Yawed right: the chassis forward has gained +x.
  const Vec3 forward = world.Rotation(chassis) * math::kForward;
  EXPECT_GT(forward.x, 0.3f);
}

TEST_F(PhysicsVehicle, WheelOverTriggerKeepsItsGroundContact) {
  // A sensor slab from the ground to above the front-left wheel's hub.
  const WheelState before = world.Wheel(quad, 0);
  // The slab spans y = 0 to 0.5 and so encloses the wheel's contact point. If the wheel took it
  // for ground, the hit point or the compression would change.
  const BodyId sensor = world.AddBody(test::TriggerBox({before.hitPoint.x, 0.25f, before.hitPoint.z}, {0.4f, 0.25f, 0.4f}));
  bool entered = false;
  for (int i = 0; i < 20; ++i) {
    // Gathered over all the steps, since the sensor's event may come in any one of them.
    for (const ContactEvent& e : world.Step(kDt)) entered |= e.self == sensor;
  }
  const WheelState w = world.Wheel(quad, 0);
  EXPECT_TRUE(w.grounded);
  EXPECT_EQ(w.groundBody, ground);
  EXPECT_NEAR(w.hitPoint.y, 0.0f, 1e-4f);
  EXPECT_NEAR(w.compression, before.compression, 1e-3f);
  EXPECT_TRUE(entered);  // the low chassis dips into it: the sensor still works
  // A solid slab in the same place does carry the wheel.
  world.RemoveBody(sensor);
  world.AddBody(test::BoxBody(BodyType::Static, {before.hitPoint.x, 0.05f, before.hitPoint.z}, {0.4f, 0.05f, 0.4f}));
  Settle();
  // The solid slab's top is at 0.05 + 0.05 = 0.1, and the wheel now stands on it.
  EXPECT_NEAR(world.Wheel(quad, 0).hitPoint.y, 0.1f, 1e-3f);
}

TEST_F(PhysicsVehicle, WheelsIgnoreLayersTheChassisDoesNotCollideWith) {
  world.SetLayer(ground, 5);
  world.SetLayerCollision(0, 5, false);
  // One step only: with the layer pair off, the ground no longer holds up the chassis either.
  world.Step(kDt);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(world.Wheel(quad, i).grounded) << i;
}

TEST_F(PhysicsVehicle, KinematicChassisParksTheVehicle) {
  Drive({.motorTorque = 150.0f}, 50);
  world.SetKinematic(chassis, true);
  const Vec3 parked = world.Position(chassis);
  // The motor torque is still applied, yet the position must match exactly, with no tolerance.
  Drive({.motorTorque = 150.0f}, 50);
  EXPECT_EQ(world.Position(chassis), parked);
  world.SetKinematic(chassis, false);
  Drive({.motorTorque = 150.0f}, 100);
  EXPECT_GT(world.ForwardSpeed(quad), 3.0f);
}

// A 150 kg two-wheeler kept upright by the stabiliser, leaning into a turn.
TEST(PhysicsBike, StabiliserKeepsTwoWheelsUpright) {
  World world;
  const test::Mesh grid = test::FlatGrid(200.0f, 0.0f, 40);
  world.AddBody(test::MeshBody(grid));
  BodyDesc body = test::BoxBody(BodyType::Dynamic, {0, 0.75f, 0}, {0.2f, 0.3f, 0.8f}, 150.0f);
  body.autoCentreOfMass = false;
  body.centreOfMass = {0, -0.1f, 0};
  VehicleDesc bike;
  bike.chassis = world.AddBody(body);
  bike.stabiliserStiffness = 3000.0f;
  bike.stabiliserDamping = 400.0f;
  // The front wheel comes first, so wheel 0 steers and wheel 1 drives. Both sit at x = 0 and give
  // no sideways support; roll is left to the stabiliser.
  for (float z : {0.7f, -0.7f}) {
    WheelDesc w;
    w.connectionPoint = {0, -0.15f, z};
    w.steer = z > 0;
    w.drive = z < 0;
    bike.wheels.push_back(w);
  }
  const VehicleId id = world.AddVehicle(bike);
  // Two seconds straight ahead build up speed before the lean and the turn are asked for.
  world.SetVehicleInput(id, {.motorTorque = 100.0f});
  for (int i = 0; i < 200; ++i) world.Step(kDt);
  world.SetVehicleInput(id, {.motorTorque = 60.0f, .steerAngle = 4.0f, .leanAngle = 10.0f});
  for (int i = 0; i < 200; ++i) world.Step(kDt);
  const Vec3 up = world.Rotation(bike.chassis) * math::kUp;
  EXPECT_GT(up.y, 0.9f);  // within ~25 degrees of upright
  // 0.05 is a tilt of only about 3 degrees, so this pins the side of the lean, not its full angle.
  EXPECT_GT(up.x, 0.05f);  // leaning right, into the turn
  EXPECT_TRUE(world.Wheel(id, 0).grounded);
  EXPECT_TRUE(world.Wheel(id, 1).grounded);
  EXPECT_GT(world.ForwardSpeed(id), 5.0f);
}

// Each call builds its own world, so two runs differ in nothing but steer.
uint64_t DriveScript(float steer) {
  World world;
  const test::Mesh grid = test::FlatGrid(200.0f, 0.0f, 40);
  world.AddBody(test::MeshBody(grid));
  const VehicleId a = test::AddQuad(world, {0, 0.7f, 0});
  const VehicleId b = test::AddQuad(world, {3, 0.7f, 0});
  for (int step = 0; step < 300; ++step) {
    const float t = static_cast<float>(step) * kDt;
    // t stays below pi, so sin(t) is never negative and this vehicle steers only towards +x, the
    // side the other one is on.
    world.SetVehicleInput(a, {.motorTorque = 150.0f, .steerAngle = steer * std::sin(t)});
    world.SetVehicleInput(b, {.motorTorque = step < 200 ? 120.0f : 0.0f, .brakeTorque = step < 200 ? 0.0f : 200.0f});
    world.Step(kDt);
  }
  return world.HashState();
}

TEST(PhysicsVehicleDeterminism, SameInputsGiveTheSameHash) {
  const uint64_t first = DriveScript(10.0f);
  EXPECT_EQ(first, DriveScript(10.0f));
  // Guards against a hash that misses the motion: half a unit more steering has to show up in it.
  EXPECT_NE(first, DriveScript(10.5f));
}

}  // namespace
}  // namespace kv::phys
