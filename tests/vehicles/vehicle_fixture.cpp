/*
 * Sets up the state that vehicle tests start from: a world with physics, the loaded track, and a
 * bike that has had 100 fixed steps to come to rest. On each fixed step the rider hands its two
 * inputs to the controller on the same object, so a test steers by changing the rider's fields and
 * then running steps.
 */
#include "vehicles/vehicle_fixture.h"

#include <vector>

#include "platform/core/game_object.h"
#include "scenarios/flat_ground.h"

namespace kvtest {

void FlatGroundMesh::Reflect(kv::Fields<FlatGroundMesh>& f) {
  f.Add("half", &FlatGroundMesh::half);
  f.Add("cells", &FlatGroundMesh::cells);
}

void FlatGroundMesh::Awake() {
  kvscenario::GridMesh g = kvscenario::FlatGrid(half, cells);
  GetComponent<kv::MeshCollider>()->SetMesh(std::move(g.positions), std::move(g.indices));
}

void TestRider::Reflect(kv::Fields<TestRider>& f) {
  f.Add("steering", &TestRider::steering);
  f.Add("accelBrake", &TestRider::accelBrake);
}

void TestRider::FixedUpdate() {
  if (auto* car = GetComponent<kelvane::CarController>()) car->Drive(steering, accelBrake);
}

KV_REGISTER_COMPONENT(FlatGroundMesh)
KV_REGISTER_COMPONENT(TestRider)

std::string VehicleContentDir() { return std::string(KELVANE_SOURCE_DIR) + "/tests/vehicles/content"; }

bool LoadTestTrack(kv::World& world, kv::PhysicsSystem& physics) {
  // Physics joins the world before the scene loads, so it is already there when the scene's
  // objects are created.
  world.AddSubsystem(&physics);
  return world.scenes().SetContentRoot(VehicleContentDir()) && world.scenes().Load("test_track");
}

void VehicleTest::SetUp() {
  // A failed load ends the set-up here, before any pointer is looked up.
  ASSERT_TRUE(LoadTestTrack(world, physics)) << world.scenes().lastError();
  bike = world.Find("Bike");
  ASSERT_NE(bike, nullptr);
  car = bike->GetComponent<kelvane::CarController>();
  rider = bike->GetComponent<TestRider>();
  Ticks(100);  // 1 s: settle on the springs
}

}  // namespace kvtest
