// Small builders shared by the physics tests.
#pragma once

#include <vector>

#include "platform/physics/physics_world.h"

namespace kv::phys::test {

inline constexpr float kDt = 0.01f;  // the game's fixed step, in seconds

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

// A flat square of (2 * half) metres at height y, split into cells x cells quads.
inline Mesh FlatGrid(float half, float y, int cells) {
  Mesh m;
  const float step = 2.0f * half / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      m.vertices.emplace_back(-half + step * static_cast<float>(i), y, -half + step * static_cast<float>(j));
    }
  }
  const uint32_t row = static_cast<uint32_t>(cells) + 1;
  for (uint32_t j = 0; j < static_cast<uint32_t>(cells); ++j) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(cells); ++i) {
      const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      // Counter-clockwise seen from above, so normals point up.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

inline BodyDesc MeshBody(const Mesh& mesh, uint32_t layer = 0) {
  BodyDesc d;
  d.type = BodyType::Static;
  d.layer = layer;
  ColliderDesc c;
  c.type = ShapeType::Mesh;
  c.meshVertices = mesh.vertices;
  c.meshIndices = mesh.indices;
  d.colliders.push_back(c);
  return d;
}

inline BodyDesc BoxBody(BodyType type, const Vec3& position, const Vec3& halfExtents, float mass = 1.0f) {
  BodyDesc d;
  d.type = type;
  d.position = position;
  d.mass = mass;
  ColliderDesc c;
  c.type = ShapeType::Box;
  c.halfExtents = halfExtents;
  d.colliders.push_back(c);
  return d;
}

inline BodyDesc SphereBody(BodyType type, const Vec3& position, float radius, float mass = 1.0f) {
  BodyDesc d;
  d.type = type;
  d.position = position;
  d.mass = mass;
  ColliderDesc c;
  c.type = ShapeType::Sphere;
  c.radius = radius;
  d.colliders.push_back(c);
  return d;
}

inline BodyDesc TriggerBox(const Vec3& position, const Vec3& halfExtents) {
  BodyDesc d = BoxBody(BodyType::Static, position, halfExtents);
  d.isTrigger = true;
  return d;
}

// Events of one body, in list order.
inline std::vector<ContactEvent> EventsOf(const std::vector<ContactEvent>& all, BodyId self) {
  std::vector<ContactEvent> out;
  for (const ContactEvent& e : all) {
    if (e.self == self) out.push_back(e);
  }
  return out;
}

// A 150 kg four-wheeler on the default wheel settings, centre of mass low.
inline VehicleId AddQuad(World& world, const Vec3& position, BodyId* chassisOut = nullptr) {
  BodyDesc chassis = BoxBody(BodyType::Dynamic, position, {0.6f, 0.25f, 1.0f}, 150.0f);
  chassis.autoCentreOfMass = false;
  chassis.centreOfMass = {0.0f, -0.2f, 0.0f};
  const BodyId body = world.AddBody(chassis);
  VehicleDesc v;
  v.chassis = body;
  for (int i = 0; i < 4; ++i) {
    WheelDesc w;
    const bool front = i < 2;
    w.connectionPoint = {(i % 2 == 0) ? -0.6f : 0.6f, -0.1f, front ? 0.8f : -0.8f};
    w.steer = front;
    w.drive = !front;
    v.wheels.push_back(w);
  }
  if (chassisOut) *chassisOut = body;
  return world.AddVehicle(v);
}

}  // namespace kv::phys::test
