// One whole fixed step of a race through the component layer: five kit
// bikes (CarController on Rigidbody + WheelColliders), each ridden by a
// centreline follower, on a full track (a ~1.5 km closed loop, 12 m wide,
// walled both sides, tens of thousands of triangles in two MeshColliders)
// past fifty trigger gates. A step is world.Frame(0.01): the components'
// FixedUpdate, the physics step and the contact callbacks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "game/vehicles/kit/car_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "platform/runtime/world_assembly.h"
#include "scenarios/loop_track.h"

namespace {

using kvscenario::BuildTrack;
using kvscenario::Heading;
using kvscenario::kRoadStrips;
using kvscenario::kRoadWidth;
using kvscenario::Track;

using kv::Quat;
using kv::Vec3;

// Builds a closed track, gates and bikes once, runs them up to speed, then times single world
// frames. Race owns the track, world, physics and tallies; riders hold pointers into it, so they
// work only while it lives. On a fixed update a rider moves its centreline index forward, then
// either resets its bike or steers it, adding to tallies that the benchmark reports as counters
// beside the time.
constexpr double kDt = 0.01;         // in seconds
constexpr int kGates = 50;
constexpr int kBikes = 5;


// Rides its bike along the centreline a few metres ahead; puts it back on
// the road if it falls or leaves it.
class BenchRider : public kv::Component {
  // The index only walks forward, at most eight samples a step, and stops at the first sample that
  // is no nearer. This local search cannot jump to another part of the loop that happens to pass
  // close by.
  KV_COMPONENT(BenchRider)
 public:
  const Track* track = nullptr;
  size_t index = 0;  // nearest centreline sample
  int* resets = nullptr;
  size_t* travelled = nullptr;

  void FixedUpdate() override {
    auto* car = GetComponent<kelvane::CarController>();
    const size_t n = track->centre.size();
    kv::Transform& t = transform();
    const Vec3 pos = t.position();
    for (int k = 0; k < 8; ++k) {
      const size_t next = (index + 1) % n;
      if (glm::length(track->centre[next] - pos) >= glm::length(track->centre[index] - pos)) break;
      index = next;
      ++*travelled;
    }
    // An up.y below 0.5 means a tilt of more than 60 degrees. The reset keeps the index, so it
    // adds no distance to the lap count.
    if (t.up().y < 0.5f || glm::length(track->centre[index] - pos) > 8.0f) {
      t.SetPositionAndRotation(track->centre[index] + Vec3(0, 0.75f, 0), Heading(*track, index));
      auto* rb = GetComponent<kv::Rigidbody>();
      // Without clearing both velocities the bike would carry its crash motion into the new pose.
      rb->SetVelocity(Vec3(0));
      rb->SetAngularVelocity(Vec3(0));
      ++*resets;
      return;
    }
    const Vec3 target = track->centre[(index + 12) % n] - pos;
    const float x = glm::dot(target, t.right());
    const float z = glm::dot(target, t.forward());
    // Steering reaches full lock at 0.4 rad off the target: x = 1, z = 10 gives about 0.1 rad, so
    // 0.25 steer.
    const float steer = std::clamp(std::atan2(x, z) * 2.5f, -1.0f, 1.0f);
    car->Drive(steer, 1.0f);
  }
};

class Race {
 public:
  Race() : track_(BuildTrack()) {
    kv::log::SetStderr(false);
    kv::WorldServices services;
    services.physics = &physics_;
    kv::AssembleWorld(world_, services);
    AddMesh("Road", track_.roadVertices, track_.roadIndices);
    AddMesh("Walls", track_.wallVertices, track_.wallIndices);
    const size_t n = track_.centre.size();
    for (int g = 0; g < kGates; ++g) {
      // Multiplying before dividing spreads the gates evenly: with 770 samples gate 3 lands on 46,
      // where dividing first would give 45.
      const size_t i = n * static_cast<size_t>(g) / kGates;
      kv::GameObject* gate = world_.CreateObject("Gate");
      gate->transform().SetPositionAndRotation(track_.centre[i] + Vec3(0, 2.0f, 0), Heading(track_, i));
      auto* box = gate->AddComponent<kv::BoxCollider>();
      box->isTrigger = true;
      box->size = {kRoadWidth, 4.0f, 1.0f};
    }
    for (int b = 0; b < kBikes; ++b) AddBike(n * static_cast<size_t>(b) / kBikes);
    // Three simulated seconds. These ticks also count in the laps, resets and steps per frame.
    for (int i = 0; i < 300; ++i) Tick();  // up to speed
  }
  // Members are destroyed in reverse order, so physics_ goes before world_; the world must let go
  // of it first.
  ~Race() { world_.RemoveSubsystem(&physics_); }

  void Tick() { world_.Frame(kDt); }
  size_t Triangles() const { return (track_.roadIndices.size() + track_.wallIndices.size()) / 3; }
  // Mean laps per bike, as the riders share one tally: 2500 samples advanced on a 1000-sample
  // track is 0.5 laps.
  float Laps() const { return static_cast<float>(travelled_) / static_cast<float>(track_.centre.size()) / kBikes; }
  int resets() const { return resets_; }
  int bodies() const { return physics_.bodyCount(); }
  // A value of 1 means one fixed step per frame on average; below that, some timed frames ran no
  // physics step.
  double StepsPerFrame() const {
    return static_cast<double>(world_.time().fixedStepCount) / static_cast<double>(world_.time().frameCount);
  }

 private:
  void AddMesh(const char* name, const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices) {
    kv::GameObject* o = world_.CreateObject(name);
    o->SetTag("Ground");
    o->AddComponent<kv::MeshCollider>()->SetMesh(vertices, indices);
  }

  void AddBike(size_t i) {
    kv::GameObject* bike = world_.CreateObject("Bike");
    bike->transform().SetPositionAndRotation(track_.centre[i] + Vec3(0, 0.75f, 0), Heading(track_, i));
    bike->AddComponent<kv::Rigidbody>();
    bike->AddComponent<kv::BoxCollider>()->size = {0.4f, 0.6f, 1.6f};
    for (float z : {0.7f, -0.7f}) {
      kv::GameObject* o = world_.CreateObject(z > 0 ? "Front" : "Rear", &bike->transform());
      o->transform().SetLocalPosition({0, -0.15f, z});
      auto* w = o->AddComponent<kv::WheelCollider>();
      w->steers = z > 0;
      w->drives = z < 0;
    }
    kv::GameObject* model = world_.CreateObject("Model", &bike->transform());
    auto* car = bike->AddComponent<kelvane::CarController>();
    car->topSpeed = 30.0f;
    car->farAheadTopSpeed = 28.0f;
    car->farBehindTopSpeed = 32.0f;
    car->leanTarget = &model->transform();
    auto* rider = bike->AddComponent<BenchRider>();
    rider->track = &track_;
    // Must match the sample the bike was placed at, since the search starts here.
    rider->index = i;
    rider->resets = &resets_;
    rider->travelled = &travelled_;
  }

  Track track_;
  kv::World world_;
  kv::PhysicsSystem physics_;
  int resets_ = 0;
  size_t travelled_ = 0;
};

void BM_PhysicsStepFiveBikes(benchmark::State& state) {
  // Built outside the timed loop, so track building and warm-up stay out of the result.
  Race race;
  for (auto _ : state) race.Tick();
  state.counters["triangles"] = static_cast<double>(race.Triangles());
  state.counters["bodies"] = race.bodies();
  state.counters["steps/frame"] = race.StepsPerFrame();
  state.counters["laps"] = race.Laps();
  state.counters["resets"] = race.resets();
}
BENCHMARK(BM_PhysicsStepFiveBikes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
