// Small tools for building low-poly, vertex-coloured track meshes quickly:
// flat-coloured quads and triangles, prototype pieces stamped many times
// with a transform and a tint, static collision meshes and a seeded random
// source that gives the same numbers on every platform.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_data.h"

namespace kelvane {

// A static triangle mesh for a MeshCollider, in its object's local space.
struct CollisionMesh {
  std::vector<kv::Vec3> positions;  // metres
  std::vector<uint32_t> indices;    // triangles
  bool empty() const { return indices.empty(); }
  void Quad(const kv::Vec3& a, const kv::Vec3& b, const kv::Vec3& c, const kv::Vec3& d);
};

// A mesh in less detail and the distance it takes over from, metres from
// the camera (see Renderer::SetMeshLod).
struct MeshLevel {
  kv::render::MeshData mesh;
  float from = 0;
  bool impostor = false;  // cards showing pictures of the props (kv::render::ImpostorAtlas): their own material
};

// Appends flat-shaded geometry to a MeshData. Front faces wind clockwise
// seen from the front: the outward normal of (a, b, c) is cross(b - a, c - a).
class MeshBuilder {
 public:
  explicit MeshBuilder(kv::render::MeshData& out) : out_(out) {}
  void Reserve(size_t vertices);
  void Tri(const kv::Vec3& a, const kv::Vec3& b, const kv::Vec3& c, const kv::Color& color);
  // Two triangles (a, b, c) and (a, c, d), in order around the quad.
  void Quad(const kv::Vec3& a, const kv::Vec3& b, const kv::Vec3& c, const kv::Vec3& d, const kv::Color& color);
  // The same quad, wound so that its face points along `facing`.
  void QuadFacing(const kv::Vec3& a, const kv::Vec3& b, const kv::Vec3& c, const kv::Vec3& d, const kv::Vec3& facing,
                  const kv::Color& color);
  // A flat-shaded piece moved by `m`, its vertex colours multiplied by `tint`.
  void Add(const kv::render::MeshData& piece, const kv::Mat4& m, const kv::Color& tint = {1, 1, 1, 1});
  // A box between two points of a frame: centre, half sizes along the frame's axes.
  // Without `bottom` it has no face towards -up (it stands on something).
  void Box(const kv::Vec3& centre, const kv::Vec3& right, const kv::Vec3& up, const kv::Vec3& forward,
           const kv::Vec3& half, const kv::Color& color, bool bottom = true);

 private:
  kv::render::MeshData& out_;
};

// Prototype pieces: flat-shaded primitives painted one colour.
namespace piece {
kv::render::MeshData Box(const kv::Vec3& size, const kv::Color& color);
kv::render::MeshData Cylinder(float radius, float height, int segments, const kv::Color& color);
kv::render::MeshData Cone(float radius, float height, int segments, const kv::Color& color);
kv::render::MeshData Sphere(float radius, int segments, int rings, const kv::Color& color);
// The piece without its flat caps (faces straight up or down): for trunks and posts whose ends never show.
kv::render::MeshData Open(kv::render::MeshData d);
// A box spanning `bounds`: what stands in for geometry nobody draws.
kv::render::MeshData StandIn(const kv::render::Aabb& bounds);
// Several pieces, each moved, merged into one.
kv::render::MeshData Merge(std::initializer_list<std::pair<kv::render::MeshData, kv::Mat4>> parts);
}  // namespace piece

// Translation, rotation (Euler degrees, the engine's order) and scale as one matrix.
kv::Mat4 Pose(const kv::Vec3& position, const kv::Vec3& eulerDegrees = kv::Vec3(0), const kv::Vec3& scale = kv::Vec3(1));
kv::Mat4 Pose(const kv::Vec3& position, const kv::Quat& rotation, const kv::Vec3& scale = kv::Vec3(1));

// PCG32: small, fast, and the same sequence for a seed on every compiler.
class TrackRandom {
 public:
  explicit TrackRandom(uint64_t seed, uint64_t stream = 1);
  uint32_t Next();
  // Uniform in [0, 1).
  float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  // Uniform in [lo, hi).
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
  // A whole number in [0, n).
  uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
};

}  // namespace kelvane
