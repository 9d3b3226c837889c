// The test track (content/scenes/test_track.json): a flat triangle-mesh
// ground tagged "Ground", an eight-waypoint circuit and one kit bike ridden
// by a TestRider, loaded into a headless world with the physics service.
#pragma once

#include <cstdint>
#include <string>

#include "game/vehicles/kit/car_controller.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/harness.h"

namespace kvtest {

// Gives its object's MeshCollider a flat square grid at height 0.
class FlatGroundMesh : public kv::Component {
  KV_COMPONENT(FlatGroundMesh)
 public:
  float half = 100;    // metres from the centre to each edge
  int32_t cells = 10;  // quads along each edge
  static void Reflect(kv::Fields<FlatGroundMesh>& f);
  void Awake() override;
};

// Rides the bike on its object: one Drive per fixed step with these inputs.
class TestRider : public kv::Component {
  KV_COMPONENT(TestRider)
 public:
  float steering = 0;    // -1..1
  float accelBrake = 0;  // -1..1
  static void Reflect(kv::Fields<TestRider>& f);
  void FixedUpdate() override;
};

std::string VehicleContentDir();

// Loads the test track into `world` (with `physics` added); false on a content error.
bool LoadTestTrack(kv::World& world, kv::PhysicsSystem& physics);

class VehicleTest : public WorldTest {
 protected:
  void SetUp() override;
  ~VehicleTest() override { world.RemoveSubsystem(&physics); }

  // Whole fixed steps for `seconds` of game time.
  void RunFor(double seconds) { Ticks(static_cast<int>(seconds / world.time().fixedDeltaTime + 0.5)); }
  float Planar(const kv::Vec3& v) const { return std::sqrt(v.x * v.x + v.z * v.z); }

  kv::PhysicsSystem physics;
  kv::GameObject* bike = nullptr;
  kelvane::CarController* car = nullptr;
  TestRider* rider = nullptr;
};

}  // namespace kvtest
