/*
 * Checks, measures and reshapes triangle meshes held as parallel per-vertex arrays plus an index
 * list. Normals, texture coordinates and colours are optional: an array is either empty or as long
 * as the positions, and the editing methods work to keep it so. ComputeNormals also serves Append,
 * which needs normals on both sides before it can transform and join them. Material slots are
 * index ranges, so code that reorders or adds indices must keep those ranges in step.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <limits>

namespace kv::render {

size_t MeshData::SlotCount() const {
  // With no sub-meshes listed, all the indices count as one implied slot.
  if (!subMeshes.empty()) return subMeshes.size();
  return indices.empty() ? 0 : 1;
}

Aabb MeshData::Bounds() const {
  // An empty mesh gets an inverted box, min above max, which no real set of points can produce.
  if (positions.empty()) return Aabb{Vec3(1.0f), Vec3(-1.0f)};
  Aabb b{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
  for (const Vec3& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

bool MeshData::Valid() const {
  const size_t n = positions.size();
  if (n == 0 || indices.empty() || indices.size() % 3 != 0) return false;
  if (!normals.empty() && normals.size() != n) return false;
  if (!uvs.empty() && uvs.size() != n) return false;
  if (!colors.empty() && colors.size() != n) return false;
  for (uint32_t i : indices) {
    if (i >= n) return false;
  }
  for (const SubMesh& s : subMeshes) {
    if (s.indexCount % 3 != 0) return false;
    // Widened before adding, so with a 64-bit size_t a large start and count cannot wrap round and
    // pass the check.
    if (static_cast<size_t>(s.indexStart) + s.indexCount > indices.size()) return false;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].indexStart % 3 != 0 || pieces[i].indexStart >= indices.size()) return false;
    // Equal starts are accepted; only a step backwards fails.
    if (i > 0 && pieces[i].indexStart < pieces[i - 1].indexStart) return false;
  }
  return true;
}

void MeshData::ComputeNormals() {
  normals.assign(positions.size(), Vec3(0.0f));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // Triangles with an index out of range are skipped, so this can run on a mesh Valid would
    // reject.
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Unnormalized: longer for bigger faces, so big faces weigh more.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // Vertices no face uses, or whose faces cancel out, would divide by zero; they get straight up
    // instead.
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
}

// Builds the new mesh aside because it still reads the old arrays through the old indices. Those
// must be in range, and optional arrays must match the positions. Triangles keep their order and
// the new indices simply count up, which is why sub-meshes and pieces can be copied unchanged.
void MeshData::MakeFlatShaded() {
  MeshData flat;
  flat.subMeshes = subMeshes;
  flat.pieces = pieces;
  // Drops an incomplete last triangle: 7 indices become 6.
  const size_t count = indices.size() - indices.size() % 3;
  flat.positions.reserve(count);
  flat.normals.reserve(count);
  if (!uvs.empty()) flat.uvs.reserve(count);
  if (!colors.empty()) flat.colors.reserve(count);
  flat.indices.reserve(count);
  for (size_t t = 0; t < count; t += 3) {
    const Vec3& a = positions[indices[t]];
    const Vec3& b = positions[indices[t + 1]];
    const Vec3& c = positions[indices[t + 2]];
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t src = indices[t + k];
      flat.indices.push_back(static_cast<uint32_t>(flat.positions.size()));
      flat.positions.push_back(positions[src]);
      flat.normals.push_back(n);
      if (!uvs.empty()) flat.uvs.push_back(uvs[src]);
      if (!colors.empty()) flat.colors.push_back(colors[src]);
    }
  }
  *this = std::move(flat);
}

void MeshData::SetColor(const Color& c) { colors.assign(positions.size(), c); }

void MeshData::Append(const MeshData& other, const Mat4& m, bool newSlot) {
  if (other.positions.empty()) return;
  const uint32_t base = static_cast<uint32_t>(positions.size());
  const uint32_t firstIndex = static_cast<uint32_t>(indices.size());

  // Keep the optional arrays parallel: fill defaults for whichever side lacks them.
  const bool wantUvs = !uvs.empty() || !other.uvs.empty();
  const bool wantColors = !colors.empty() || !other.colors.empty();
  if (wantUvs && uvs.empty()) uvs.assign(base, Vec2(0.0f));
  if (wantColors && colors.empty()) colors.assign(base, Color{});
  // Has to run before vertices are added, while the positions and indices still describe only the
  // old mesh.
  if (normals.size() != positions.size()) ComputeNormals();

  // Normals go through the cofactor matrix (inverse transpose up to scale).
  const glm::mat3 linear(m);
  // Plain multiplication would tilt normals under uneven scale. Scaling x by 2 gives cofactors (1,
  // 2, 2), so a normal along (1, 1, 0) turns to (1, 2, 0) and stays square to the stretched face.
  const glm::mat3 cof(glm::cross(linear[1], linear[2]), glm::cross(linear[2], linear[0]),
                      glm::cross(linear[0], linear[1]));
  // The cofactor matrix carries the determinant's sign, so a mirroring transform would point
  // normals inwards; multiplying by -1 undoes that.
  const float sign = glm::determinant(linear) < 0.0f ? -1.0f : 1.0f;

  // A copy, because missing normals are filled in on it and `other` is const. It also keeps the
  // source fixed when a mesh is appended to itself.
  MeshData src = other;
  if (src.normals.size() != src.positions.size()) src.ComputeNormals();
  for (size_t i = 0; i < src.positions.size(); ++i) {
    positions.push_back(Vec3(m * Vec4(src.positions[i], 1.0f)));
    const Vec3 n = cof * src.normals[i] * sign;
    const float len = glm::length(n);
    normals.push_back(len > 1e-12f ? n / len : Vec3(0, 1, 0));
    if (wantUvs) uvs.push_back(src.uvs.empty() ? Vec2(0.0f) : src.uvs[i]);
    if (wantColors) colors.push_back(src.colors.empty() ? Color{} : src.colors[i]);
  }
  // A mirroring transform flips winding; swap two corners to keep faces outward.
  const bool mirrored = sign < 0.0f;
  // Indices shift by the old vertex count: with base 8, triangle 0, 1, 2 becomes 8, 9, 10, or 8,
  // 10, 9 when mirrored.
  for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
    indices.push_back(base + src.indices[t]);
    indices.push_back(base + src.indices[t + (mirrored ? 2 : 1)]);
    indices.push_back(base + src.indices[t + (mirrored ? 1 : 2)]);
  }

  const uint32_t added = static_cast<uint32_t>(indices.size()) - firstIndex;
  if (newSlot) {
    // The implied single slot has to be written down before a second one joins it. Adding 12
    // indices to 36 gives slots {0, 36} and {36, 12}. An empty mesh gets no empty first slot.
    if (subMeshes.empty() && firstIndex > 0) subMeshes.push_back(SubMesh{0, firstIndex});
    subMeshes.push_back(SubMesh{firstIndex, added});
  } else if (!subMeshes.empty()) {
    // Stretches the last slot to the new end of the indices. Without listed slots nothing is
    // needed, as the implied one covers them all.
    subMeshes.back().indexCount = static_cast<uint32_t>(indices.size()) - subMeshes.back().indexStart;
  }
}

}  // namespace kv::render
