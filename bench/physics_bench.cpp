// One physics step of a race: five raycast motorbikes driving round a full
// track (a ~1.5 km closed loop, 12 m wide, walled both sides, tens of
// thousands of triangles) past fifty trigger gates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

using kv::Quat;
using kv::Vec3;
namespace phys = kv::phys;

constexpr float kDt = 0.01f;            // in seconds
constexpr float kRoadWidth = 12.0f;     // in metres
constexpr float kWallHeight = 1.5f;     // in metres
constexpr float kSpacing = 1.0f;        // centreline sample spacing, in metres
constexpr int kRoadStrips = 6;          // quads across the road
constexpr int kGates = 50;
constexpr int kBikes = 5;
constexpr float kCruise = 25.0f;        // in m/s

struct Track {
  std::vector<Vec3> centre;  // evenly spaced, closed
  std::vector<Vec3> right;   // unit, flat
  std::vector<Vec3> roadVertices, wallVertices;
  std::vector<uint32_t> roadIndices, wallIndices;
};

// A wobbly loop with gentle hills, resampled to even spacing.
Track BuildTrack() {
  constexpr float pi = std::numbers::pi_v<float>;
  std::vector<Vec3> dense;
  for (int i = 0; i < 20000; ++i) {
    const float t = 2.0f * pi * static_cast<float>(i) / 20000.0f;
    const float r = 227.0f * (1.0f + 0.12f * std::sin(3.0f * t) + 0.06f * std::cos(5.0f * t));
    dense.emplace_back(r * std::cos(t), 3.0f * std::sin(2.0f * t) + 1.5f * std::sin(7.0f * t), r * std::sin(t));
  }
  Track track;
  float carried = 0.0f;
  track.centre.push_back(dense[0]);
  for (size_t i = 1; i <= dense.size(); ++i) {
    const Vec3 a = dense[i - 1], b = dense[i % dense.size()];
    float seg = glm::length(b - a);
    float at = 0.0f;
    while (carried + seg - at >= kSpacing) {
      at += kSpacing - carried;
      carried = 0.0f;
      track.centre.push_back(a + (b - a) * (at / seg));
    }
    carried += seg - at;
  }
  track.centre.pop_back();  // the last sample sits on the first
  const size_t n = track.centre.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec3 d = track.centre[(i + 1) % n] - track.centre[(i + n - 1) % n];
    track.right.push_back(glm::normalize(glm::cross(kv::math::kUp, Vec3(d.x, 0, d.z))) * -1.0f);
  }
  // Road: kRoadStrips + 1 vertices across every sample.
  const uint32_t across = kRoadStrips + 1;
  for (size_t i = 0; i < n; ++i) {
    for (uint32_t k = 0; k < across; ++k) {
      const float s = (static_cast<float>(k) / kRoadStrips - 0.5f) * kRoadWidth;
      track.roadVertices.push_back(track.centre[i] + track.right[i] * s);
    }
  }
  // Walls: base, middle and top rows on each side.
  for (size_t i = 0; i < n; ++i) {
    for (float side : {-0.5f, 0.5f}) {
      for (float h : {0.0f, 0.5f * kWallHeight, kWallHeight}) {
        track.wallVertices.push_back(track.centre[i] + track.right[i] * (side * kRoadWidth) + Vec3(0, h, 0));
      }
    }
  }
  auto quad = [](std::vector<uint32_t>& out, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    out.insert(out.end(), {a, c, b, b, c, d});
  };
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % static_cast<uint32_t>(n);
    for (uint32_t k = 0; k < kRoadStrips; ++k) quad(track.roadIndices, i * across + k, i * across + k + 1, j * across + k, j * across + k + 1);
    for (uint32_t side = 0; side < 2; ++side) {
      for (uint32_t row = 0; row < 2; ++row) {
        const uint32_t base = side * 3 + row;
        quad(track.wallIndices, i * 6 + base, i * 6 + base + 1, j * 6 + base, j * 6 + base + 1);
      }
    }
  }
  return track;
}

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

Quat Heading(const Track& track, size_t i) {
  const Vec3 forward = glm::normalize(track.centre[(i + 1) % track.centre.size()] - track.centre[i]);
  return kv::math::LookRotation(forward);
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
      const size_t i = n * static_cast<size_t>(g) / kGates;
      phys::BodyDesc gate;
      gate.type = phys::BodyType::Static;
      gate.isTrigger = true;
      gate.position = track_.centre[i] + Vec3(0, 2.0f, 0);
      gate.rotation = Heading(track_, i);
      phys::ColliderDesc box;
      box.halfExtents = {0.5f * kRoadWidth, 2.0f, 0.5f};
      gate.colliders.push_back(box);
      world_.AddBody(gate);
    }
    for (int b = 0; b < kBikes; ++b) bikes_.push_back(AddBike(n * static_cast<size_t>(b) / kBikes));
    for (int i = 0; i < 300; ++i) Tick();  // up to speed
  }

  void Tick() {
    for (Bike& bike : bikes_) Steer(bike);
    const auto& events = world_.Step(kDt);
    eventCount_ += events.size();
  }

  size_t Triangles() const { return (track_.roadIndices.size() + track_.wallIndices.size()) / 3; }
  size_t Events() const { return eventCount_; }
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
    v.chassis = world_.AddBody(body);
    v.stabiliserStiffness = 3000.0f;
    v.stabiliserDamping = 400.0f;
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
    for (int k = 0; k < 8; ++k) {
      const size_t next = (bike.index + 1) % n;
      if (glm::length(track_.centre[next] - pos) >= glm::length(track_.centre[bike.index] - pos)) break;
      bike.index = next;
      ++distance_;
    }
    const Quat rot = world_.Rotation(bike.body);
    if ((rot * kv::math::kUp).y < 0.5f || glm::length(track_.centre[bike.index] - pos) > 8.0f) {
      world_.SetPose(bike.body, track_.centre[bike.index] + Vec3(0, 0.75f, 0), Heading(track_, bike.index));
      world_.SetLinearVelocity(bike.body, Vec3(0.0f));
      world_.SetAngularVelocity(bike.body, Vec3(0.0f));
      ++resets_;
      return;
    }
    const Vec3 target = track_.centre[(bike.index + 10) % n] - pos;
    const float x = glm::dot(target, rot * kv::math::kRight);
    const float z = glm::dot(target, rot * kv::math::kForward);
    const float steer = std::clamp(glm::degrees(std::atan2(x, z)) * 0.6f, -20.0f, 20.0f);
    const float speed = world_.ForwardSpeed(bike.vehicle);
    phys::VehicleInput input;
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
