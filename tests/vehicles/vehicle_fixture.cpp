#include "vehicles/vehicle_fixture.h"

#include <vector>

#include "platform/core/game_object.h"

namespace kvtest {

void FlatGroundMesh::Reflect(kv::Fields<FlatGroundMesh>& f) {
  f.Add("half", &FlatGroundMesh::half);
  f.Add("cells", &FlatGroundMesh::cells);
}

void FlatGroundMesh::Awake() {
  std::vector<kv::Vec3> v;
  std::vector<uint32_t> idx;
  const float step = 2.0f * half / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) v.emplace_back(-half + step * i, 0.0f, -half + step * j);
  const uint32_t row = static_cast<uint32_t>(cells) + 1;
  for (uint32_t j = 0; j < static_cast<uint32_t>(cells); ++j)
    for (uint32_t i = 0; i < static_cast<uint32_t>(cells); ++i) {
      const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});  // counter-clockwise from above
    }
  GetComponent<kv::MeshCollider>()->SetMesh(std::move(v), std::move(idx));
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
  world.AddSubsystem(&physics);
  return world.scenes().SetContentRoot(VehicleContentDir()) && world.scenes().Load("test_track");
}

void VehicleTest::SetUp() {
  ASSERT_TRUE(LoadTestTrack(world, physics)) << world.scenes().lastError();
  bike = world.Find("Bike");
  ASSERT_NE(bike, nullptr);
  car = bike->GetComponent<kelvane::CarController>();
  rider = bike->GetComponent<TestRider>();
  Ticks(100);  // 1 s: settle on the springs
}

}  // namespace kvtest
