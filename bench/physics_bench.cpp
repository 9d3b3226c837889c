// One physics step of a race: five raycast motorbikes driving round a full
// track (a ~1.5 km closed loop, 12 m wide, walled both sides, tens of
// thousands of triangles) past fifty trigger gates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/physics/physics_world.h"
#include "scenarios/loop_track.h"

namespace {

using kvscenario::BuildTrack;
using kvscenario::Heading;
using kvscenario::kRoadStrips;
using kvscenario::kRoadWidth;
using kvscenario::Track;

using kv::Quat;
using kv::Vec3;
namespace phys = kv::phys;

// One timed iteration advances the simulation by this step, 10 ms.
constexpr float kDt = 0.01f;            // in seconds
constexpr int kGates = 50;
constexpr int kBikes = 5;
constexpr float kCruise = 25.0f;        // in m/s

// Fixed geometry as one triangle-mesh collider. No pose is set here, so the vertices must already
// be in the coordinates of the track's centreline.
phys::BodyDesc MeshDesc(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices) {
  phys::BodyDesc d;
  d.type = phys::BodyType::Static;
  phys::ColliderDesc c;
  c.type = phys::ShapeType::Mesh;
  c.meshVertices = vertices;
  c.meshIndices = indices;
  d.colliders.push_back(c);
  return d;
}



struct Bike {
  phys::BodyId body;
  phys::VehicleId vehicle;
  size_t index = 0;  // nearest centreline sample
};

class Race {
 public:
  Race() : track_(BuildTrack()) {
    road_ = world_.AddBody(MeshDesc(track_.roadVertices, track_.roadIndices));
    world_.AddBody(MeshDesc(track_.wallVertices, track_.wallIndices));
    const size_t n = track_.centre.size();
    for (int g = 0; g < kGates; ++g) {
      // Multiplying before dividing spreads the gates round the whole loop: with 1,500 samples,
      // gate 1 sits at sample 30 and gate 49 at 1,470.
      const size_t i = n * static_cast<size_t>(g) / kGates;
      phys::BodyDesc gate;
      gate.type = phys::BodyType::Static;
      gate.isTrigger = true;
      // Raised by its half height, the box reaches from the centreline to 4 m above it.
      gate.position = track_.centre[i] + Vec3(0, 2.0f, 0);
      gate.rotation = Heading(track_, i);
      phys::ColliderDesc box;
      box.halfExtents = {0.5f * kRoadWidth, 2.0f, 0.5f};
      gate.colliders.push_back(box);
      world_.AddBody(gate);
    }
    // With 1,500 samples the bikes start at 0, 300, 600, 900 and 1,200, each at the sample of a
    // gate.
    for (int b = 0; b < kBikes; ++b) bikes_.push_back(AddBike(n * static_cast<size_t>(b) / kBikes));
    // 300 steps are 3 s of simulated driving, done before any timing starts.
    for (int i = 0; i < 300; ++i) Tick();  // up to speed
  }

  void Tick() {
    for (Bike& bike : bikes_) Steer(bike);
    const auto& events = world_.Step(kDt);
    eventCount_ += events.size();
  }

  size_t Triangles() const { return (track_.roadIndices.size() + track_.wallIndices.size()) / 3; }
  size_t Events() const { return eventCount_; }
  // Mean laps per bike: distance_ sums the samples passed by all five. With 1,500 samples, 3,750
  // passed give 2.5 loops, or 0.5 lap each.
  float Laps() const { return static_cast<float>(distance_) / static_cast<float>(track_.centre.size()) / kBikes; }

 private:
  Bike AddBike(size_t i) {
    phys::BodyDesc body;
    body.position = track_.centre[i] + Vec3(0, 0.75f, 0);
    body.rotation = Heading(track_, i);
    body.mass = 150.0f;
    body.autoCentreOfMass = false;
    body.centreOfMass = {0, -0.1f, 0};
    phys::ColliderDesc box;
    box.halfExtents = {0.2f, 0.3f, 0.8f};
    body.colliders.push_back(box);
    phys::VehicleDesc v;
    // The chassis must be in the world first, as the vehicle refers to it by id.
    v.chassis = world_.AddBody(body);
    v.stabiliserStiffness = 3000.0f;
    v.stabiliserDamping = 400.0f;
    // The wheel at positive z steers, the one at negative z drives.
    for (float z : {0.7f, -0.7f}) {
      phys::WheelDesc w;
      w.connectionPoint = {0, -0.15f, z};
      w.steer = z > 0;
      w.drive = z < 0;
      v.wheels.push_back(w);
    }
    return Bike{v.chassis, world_.AddVehicle(v), i};
  }

  // Follows the centreline a few metres ahead; puts fallen bikes back.
  void Steer(Bike& bike) {
    const size_t n = track_.centre.size();
    const Vec3 pos = world_.Position(bike.body);
    // The search only moves forward from the last sample, at most 8 per step, and stops once the
    // next is no nearer. The modulo carries it over the loop's seam.
    for (int k = 0; k < 8; ++k) {
      const size_t next = (bike.index + 1) % n;
      if (glm::length(track_.centre[next] - pos) >= glm::length(track_.centre[bike.index] - pos)) break;
      bike.index = next;
      ++distance_;
    }
    const Quat rot = world_.Rotation(bike.body);
    // An up vector with y below 0.5 means a tilt of more than 60 degrees.
    if ((rot * kv::math::kUp).y < 0.5f || glm::length(track_.centre[bike.index] - pos) > 8.0f) {
      world_.SetPose(bike.body, track_.centre[bike.index] + Vec3(0, 0.75f, 0), Heading(track_, bike.index));
      // A new pose alone would leave the old motion in place, so both velocities are cleared too.
      world_.SetLinearVelocity(bike.body, Vec3(0.0f));
      world_.SetAngularVelocity(bike.body, Vec3(0.0f));
      ++resets_;
      return;
    }
    // The point ten samples ahead is split into sideways and forward parts in the bike's own
    // frame, giving the angle to it. At 20 degrees to the right, steer is 12 and lean 18; at 40,
    // steer is held at 20 and lean reaches 30.
    const Vec3 target = track_.centre[(bike.index + 10) % n] - pos;
    const float x = glm::dot(target, rot * kv::math::kRight);
    const float z = glm::dot(target, rot * kv::math::kForward);
    const float steer = std::clamp(glm::degrees(std::atan2(x, z)) * 0.6f, -20.0f, 20.0f);
    const float speed = world_.ForwardSpeed(bike.vehicle);
    phys::VehicleInput input;
    // Full torque below cruising speed and none from there on; the bike is not braked.
    input.motorTorque = speed < kCruise ? 120.0f : 0.0f;
    input.steerAngle = steer;
    input.leanAngle = std::clamp(steer * 1.5f, -30.0f, 30.0f);
    world_.SetVehicleInput(bike.vehicle, input);
  }

 public:
  int resets_ = 0;

 private:
  Track track_;
  phys::World world_;
  phys::BodyId road_;
  std::vector<Bike> bikes_;
  size_t eventCount_ = 0;
  size_t distance_ = 0;
};

void BM_PhysicsWorldStepFiveBikes(benchmark::State& state) {
  Race race;
  // Events of the warm-up are subtracted below; the laps and resets counters include it.
  const size_t eventsBefore = race.Events();
  for (auto _ : state) race.Tick();
  state.counters["triangles"] = static_cast<double>(race.Triangles());
  state.counters["events/step"] =
      benchmark::Counter(static_cast<double>(race.Events() - eventsBefore), benchmark::Counter::kAvgIterations);
  state.counters["laps"] = race.Laps();
  state.counters["resets"] = race.resets_;
}
BENCHMARK(BM_PhysicsWorldStepFiveBikes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
