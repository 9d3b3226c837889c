/*
 * Appends geometry to vertex arrays that run in parallel, so a call notes the vertex count before
 * it adds anything and offsets its indices by that base. Faces built from corner points get their
 * normal from a cross product, while copied pieces have theirs transformed. The piece functions
 * start from engine primitives or existing meshes, and Open and Merge send the result back through
 * the same builder. TrackRandom is separate and depends on nothing but its own integer state.
 */
#include "game/track/builder/mesh_builder.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace kelvane {

using kv::Color;
using kv::Mat4;
using kv::Vec3;
using kv::render::MeshData;

// With 8 positions already stored, the new indices are 8, 9, 10, 8, 10, 11. Neighbouring quads
// share no vertices.
void CollisionMesh::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const auto base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), {a, b, c, d});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::Reserve(size_t vertices) {
  out_.positions.reserve(out_.positions.size() + vertices);
  out_.normals.reserve(out_.normals.size() + vertices);
  out_.colors.reserve(out_.colors.size() + vertices);
  out_.indices.reserve(out_.indices.size() + vertices);
}

void MeshBuilder::Tri(const Vec3& a, const Vec3& b, const Vec3& c, const Color& color) {
  Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // The cross product's length is twice the triangle's area. A triangle of almost no area gets
  // straight up instead, as dividing by zero would put NaN in the normals.
  n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  const auto base = static_cast<uint32_t>(out_.positions.size());
  out_.positions.insert(out_.positions.end(), {a, b, c});
  out_.normals.insert(out_.normals.end(), {n, n, n});
  out_.colors.insert(out_.colors.end(), {color, color, color});
  out_.indices.insert(out_.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color) {
  // One normal for the quad (the average of its two halves) keeps it flat-looking and shares four vertices.
  Vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
  const float len = glm::length(n);
  n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  const auto base = static_cast<uint32_t>(out_.positions.size());
  out_.positions.insert(out_.positions.end(), {a, b, c, d});
  out_.normals.insert(out_.normals.end(), {n, n, n, n});
  out_.colors.insert(out_.colors.end(), {color, color, color, color});
  out_.indices.insert(out_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::QuadFacing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& facing,
                             const Color& color) {
  // Only the sign matters, so the summed normal stays unnormalised. Reversing the corners flips
  // the face and also moves the split from the a-c diagonal to b-d, which shows on a quad that
  // isn't planar.
  if (glm::dot(glm::cross(b - a, c - a) + glm::cross(c - a, d - a), facing) >= 0) Quad(a, b, c, d, color);
  else Quad(d, c, b, a, color);
}

// `p` needs one normal per position and must not be the mesh being built, because the output
// arrays grow while `p` is still being read.
void MeshBuilder::Add(const MeshData& p, const Mat4& m, const Color& tint) {
  const glm::mat3 linear(m);
  // Cofactors turn normals correctly under uneven scale and, unlike an inverse, need no division,
  // so a scale of zero is no problem. With scale (2, 1, 1) the matrix is diag(1, 2, 2), and a
  // normal along (1, 1, 0) becomes (1, 2, 0) before normalising. The sign undoes the flip that a
  // mirroring transform would cause.
  const glm::mat3 cof(glm::cross(linear[1], linear[2]), glm::cross(linear[2], linear[0]),
                      glm::cross(linear[0], linear[1]));
  const float sign = glm::determinant(linear) < 0.0f ? -1.0f : 1.0f;
  const size_t base = out_.positions.size(), firstIndex = out_.indices.size(), n = p.positions.size();
  out_.positions.resize(base + n);
  out_.normals.resize(base + n);
  out_.colors.resize(base + n);
  for (size_t i = 0; i < n; ++i) {
    out_.positions[base + i] = Vec3(m * kv::Vec4(p.positions[i], 1.0f));
    const Vec3 nrm = cof * p.normals[i] * sign;
    const float len2 = glm::dot(nrm, nrm);
    out_.normals[base + i] = len2 > 1e-24f ? nrm / std::sqrt(len2) : Vec3(0, 1, 0);
    const Color& c = p.colors.empty() ? Color{} : p.colors[i];
    out_.colors[base + i] = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  }
  out_.indices.resize(firstIndex + p.indices.size());
  const auto offset = static_cast<uint32_t>(base);
  for (size_t i = 0; i < p.indices.size(); ++i) out_.indices[firstIndex + i] = offset + p.indices[i];
}

// The faces point outward only if cross(f, r) points along u. The axes should have unit length for
// `h` to be true half sizes.
void MeshBuilder::Box(const Vec3& c, const Vec3& r, const Vec3& u, const Vec3& f, const Vec3& h,
                      const Color& color, bool bottom) {
  const Vec3 x = r * h.x, y = u * h.y, z = f * h.z;
  auto P = [&](float sx, float sy, float sz) { return c + x * sx + y * sy + z * sz; };
  Quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), color);                    // top
  if (bottom) Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), color);  // bottom
  Quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), color);      // right
  Quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), color);  // left
  Quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), color);  // back
  Quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), color);      // front
}

// ---------------------------------------------------------------- pieces

namespace piece {
namespace {
MeshData Painted(MeshData d, const Color& color) {
  // MeshBuilder::Add reads a normal for every position, so the counts must match.
  if (d.normals.size() != d.positions.size()) d.ComputeNormals();
  d.uvs.clear();
  d.SetColor(color);
  return d;
}
kv::render::PrimitiveOptions Flat() { return kv::render::PrimitiveOptions{true, Color{}}; }
}  // namespace

MeshData Box(const Vec3& size, const Color& color) { return Painted(kv::render::primitives::Box(size, Flat()), color); }
MeshData Cylinder(float radius, float height, int segments, const Color& color) {
  return Painted(kv::render::primitives::Cylinder(radius, height, segments, Flat()), color);
}
MeshData Cone(float radius, float height, int segments, const Color& color) {
  return Painted(kv::render::primitives::Cone(radius, height, segments, Flat()), color);
}
MeshData Sphere(float radius, int segments, int rings, const Color& color) {
  return Painted(kv::render::primitives::Sphere(radius, segments, rings, Flat()), color);
}
MeshData Open(MeshData d) {
  MeshData out;
  MeshBuilder b(out);
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    const Vec3 &a = d.positions[d.indices[t]], &c = d.positions[d.indices[t + 1]], &e = d.positions[d.indices[t + 2]];
    const Vec3 n = glm::cross(c - a, e - a);
    // Drops faces within about 8 degrees of horizontal, measured in the piece's own space, so call
    // this before tilting it. A zero-area triangle compares 0 > 0 and is kept.
    if (std::abs(n.y) > 0.99f * glm::length(n)) continue;
    b.Tri(a, c, e, d.colors.empty() ? Color{} : d.colors[d.indices[t]]);
  }
  return out;
}
MeshData Merge(std::initializer_list<std::pair<MeshData, Mat4>> parts) {
  MeshData out;
  MeshBuilder b(out);
  for (const auto& [d, m] : parts) b.Add(d, m);
  return out;
}
kv::render::MeshData StandIn(const kv::render::Aabb& bounds) {
  // The minimum size keeps flat bounds from giving a box without volume: a height of 0 becomes
  // 0.001.
  kv::render::MeshData box = kv::render::primitives::Box(glm::max(bounds.max - bounds.min, kv::Vec3(1e-3f)));
  for (kv::Vec3& p : box.positions) p += bounds.Center();
  return box;
}

}  // namespace piece

Mat4 Pose(const Vec3& position, const Vec3& eulerDegrees, const Vec3& scale) {
  return Pose(position, kv::math::FromEuler(eulerDegrees), scale);
}

// Points are scaled first, then rotated, then moved. With scale 2, no rotation and position (10,
// 0, 0), the point (1, 0, 0) lands at 12, not 22.
Mat4 Pose(const Vec3& position, const kv::Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

// ---------------------------------------------------------------- TrackRandom

TrackRandom::TrackRandom(uint64_t seed, uint64_t stream) : inc_((stream << 1u) | 1u) {
  // The state starts at 0, so this first step leaves it equal to `inc_`; the seed is then added
  // and mixed by a second step. `inc_` must be odd for the generator to reach its full period.
  Next();
  state_ += seed;
  Next();
}

uint32_t TrackRandom::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ull + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // Rotates right by the old state's top five bits, 0 to 31. The mask turns a left shift of 32,
  // undefined for 32-bit values, into 0 when `rot` is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace kelvane
