// Splits a large mesh into sections, squares of the ground plane (x, z):
// each section's triangles are one run of indices over their own run of
// vertices, so the renderer culls and orders a long road or a wide piece of
// terrain section by section while the mesh stays one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/mesh_data.h"

namespace kv::render {

struct MeshSection {
  uint32_t slot = 0;        // material slot the run belongs to
  uint32_t indexStart = 0;  // first index of the run
  uint32_t indexCount = 0;  // a multiple of 3
  Aabb bounds;              // local space
  int cellX = 0, cellZ = 0;  // the square: x in [cellX, cellX + 1) * size, likewise z
};

// Metres per side of a section, and the fewest triangles worth splitting.
inline constexpr float kSectionSize = 64.0f;
inline constexpr size_t kSectionMinTriangles = 256;
// Metres from the camera within which a mesh's seen sections are drawn near
// to far; beyond it in buffer order, neighbours as one range.
inline constexpr float kSectionNearField = 2.0f * kSectionSize;

// Reorders `mesh` section by section (within each slot, whose index run
// stays whole) and returns the sections; a triangle goes to the square its
// centre lies in, or the square its piece stands in when the mesh has
// pieces (see MeshData::pieces; they are dropped from the result). Returns no sections, and leaves the mesh alone, when the
// mesh spans less than two squares or has fewer than `minTriangles`.
std::vector<MeshSection> SplitIntoSections(MeshData& mesh, float size = kSectionSize,
                                           size_t minTriangles = kSectionMinTriangles);
// The same into `out`, leaving `mesh` as it is (one copy of a large mesh
// fewer at a time); `out` is left empty when no sections are returned.
std::vector<MeshSection> SplitIntoSections(const MeshData& mesh, MeshData& out, float size = kSectionSize,
                                           size_t minTriangles = kSectionMinTriangles);

}  // namespace kv::render
