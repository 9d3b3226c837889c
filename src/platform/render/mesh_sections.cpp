/*
 * Regroups a mesh's triangles by slot and then by ground square, giving each section its own run
 * of vertices and indices. The in-place overload runs the const one into a temporary mesh and
 * takes it over only if sections came back. The const one files each triangle under a square,
 * sorts by square, then copies run by run, renumbering vertices as it goes.
 */
#include "platform/render/mesh_sections.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace kv::render {

std::vector<MeshSection> SplitIntoSections(MeshData& mesh, float size, size_t minTriangles) {
  MeshData out;
  std::vector<MeshSection> sections = SplitIntoSections(std::as_const(mesh), out, size, minTriangles);
  if (!sections.empty()) mesh = std::move(out);
  return sections;
}

std::vector<MeshSection> SplitIntoSections(const MeshData& mesh, MeshData& out, float size, size_t minTriangles) {
  // Cleared before the mesh is read, so the two arguments must be different objects.
  out = MeshData{};
  std::vector<MeshSection> sections;
  if (size <= 0 || mesh.TriangleCount() < minTriangles || !mesh.Valid()) return sections;
  const Aabb bounds = mesh.Bounds();
  // With size 64, a box of 100 by 120 is under 128 on its longer side and stays whole.
  if (std::max(bounds.max.x - bounds.min.x, bounds.max.z - bounds.min.z) < 2 * size) return sections;

  std::vector<SubMesh> slots = mesh.subMeshes;
  if (slots.empty()) slots.push_back({0, static_cast<uint32_t>(mesh.indices.size())});
  const size_t n = mesh.positions.size();
  const bool hasNormals = !mesh.normals.empty(), hasUvs = !mesh.uvs.empty(), hasColors = !mesh.colors.empty();
  out.positions.reserve(n);
  if (hasNormals) out.normals.reserve(n);
  if (hasUvs) out.uvs.reserve(n);
  if (hasColors) out.colors.reserve(n);
  out.indices.reserve(mesh.indices.size());

  // A vertex shared by two sections is copied into each, so every section
  // reads one compact run of vertices.
  std::vector<uint32_t> remap(n, 0), stamp(n, std::numeric_limits<uint32_t>::max());
  std::vector<std::pair<std::pair<int, int>, uint32_t>> cells;  // (square, first index of the triangle)
  for (uint32_t slot = 0; slot < slots.size(); ++slot) {
    const SubMesh& sub = slots[slot];
    cells.clear();
    // The piece that holds triangle t: the last piece starting at or before it.
    auto piece = std::upper_bound(mesh.pieces.begin(), mesh.pieces.end(), sub.indexStart,
                                  [](uint32_t t, const MeshPiece& p) { return t < p.indexStart; });
    for (uint32_t t = sub.indexStart; t + 2 < sub.indexStart + sub.indexCount; t += 3) {
      while (piece != mesh.pieces.end() && piece->indexStart <= t) ++piece;
      Vec3 c;
      if (piece != mesh.pieces.begin()) {
        c = std::prev(piece)->anchor;
      } else {
        c = (mesh.positions[mesh.indices[t]] + mesh.positions[mesh.indices[t + 1]] +
             mesh.positions[mesh.indices[t + 2]]) / 3.0f;
      }
      // Floor keeps squares equal across zero: with size 64, x = -10 gives -1, where a plain cast
      // would give 0 and merge two squares.
      cells.push_back({{static_cast<int>(std::floor(c.x / size)), static_cast<int>(std::floor(c.z / size))}, t});
    }
    // Brings each square's triangles together, and being stable keeps their original order inside
    // it.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto slotStart = static_cast<uint32_t>(out.indices.size());
    for (size_t i = 0; i < cells.size();) {
      MeshSection s;
      s.slot = slot;
      s.cellX = cells[i].first.first;
      s.cellZ = cells[i].first.second;
      s.indexStart = static_cast<uint32_t>(out.indices.size());
      // Starts inside out, so the first vertex sets both corners.
      s.bounds = Aabb{Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
      const auto id = static_cast<uint32_t>(sections.size());
      size_t j = i;
      for (; j < cells.size() && cells[j].first == cells[i].first; ++j) {
        for (uint32_t k = 0; k < 3; ++k) {
          const uint32_t v = mesh.indices[cells[j].second + k];
          if (stamp[v] != id) {
            stamp[v] = id;
            remap[v] = static_cast<uint32_t>(out.positions.size());
            out.positions.push_back(mesh.positions[v]);
            if (hasNormals) out.normals.push_back(mesh.normals[v]);
            if (hasUvs) out.uvs.push_back(mesh.uvs[v]);
            if (hasColors) out.colors.push_back(mesh.colors[v]);
            s.bounds.min = glm::min(s.bounds.min, mesh.positions[v]);
            s.bounds.max = glm::max(s.bounds.max, mesh.positions[v]);
          }
          out.indices.push_back(remap[v]);
        }
      }
      s.indexCount = static_cast<uint32_t>(out.indices.size()) - s.indexStart;
      sections.push_back(s);
      i = j;
    }
    // A mesh without sub-meshes stays so; its sections all carry slot 0.
    if (!mesh.subMeshes.empty())
      out.subMeshes.push_back({slotStart, static_cast<uint32_t>(out.indices.size()) - slotStart});
  }
  return sections;
}

}  // namespace kv::render
