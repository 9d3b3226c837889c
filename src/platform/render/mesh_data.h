// CPU-side meshes: what content code builds (roads, props) and what the
// procedural primitives return. Upload with Renderer::CreateMesh.
//
// Winding: front faces are clockwise seen from the front, so the outward
// normal of triangle (a, b, c) is cross(b - a, c - a) (see camera.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_types.h"

namespace kv::render {

// A run of indices drawn with one material slot.
struct SubMesh {
  uint32_t indexStart = 0;  // first index
  uint32_t indexCount = 0;  // number of indices (a multiple of 3)
};

// A run of indices that makes one placed piece (a tree, a rock, a stand)
// and the point it stands on.
struct MeshPiece {
  uint32_t indexStart = 0;  // first index of the piece; it runs to the next piece's start
  Vec3 anchor{0.0f};        // metres, local space
};

struct MeshData {
  std::vector<Vec3> positions;     // metres, local space
  std::vector<Vec3> normals;       // unit; empty = computed smooth on upload
  std::vector<Vec2> uvs;           // empty = all (0, 0)
  std::vector<Color> colors;       // vertex colours; empty = white
  std::vector<uint32_t> indices;   // triangles
  std::vector<SubMesh> subMeshes;  // material slots; empty = one slot over all indices
  // Optional, by ascending indexStart: a large mesh is cut into sections by
  // where each piece stands rather than triangle by triangle, so a piece is
  // never split, and two meshes of the same pieces (levels of detail) get
  // the same sections.
  std::vector<MeshPiece> pieces;

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }
  // Number of material slots (at least 1 when there are indices).
  size_t SlotCount() const;
  Aabb Bounds() const;
  // True when sizes agree, indices are in range, sub-meshes and pieces fit.
  bool Valid() const;

  // Smooth normals: area-weighted average of the faces around each vertex.
  void ComputeNormals();
  // Low-poly look: every triangle gets its own three vertices with the face
  // normal. Sub-mesh ranges are kept.
  void MakeFlatShaded();
  // Paints every vertex (fills the colour array).
  void SetColor(const Color& c);
  // Appends `other` moved by `transform` (its own slots merge into one, its
  // pieces are not carried over):
  // as a new material slot when `newSlot`, else into the last slot.
  // Normals are computed for whichever side lacks them.
  void Append(const MeshData& other, const Mat4& transform = Mat4(1.0f), bool newSlot = false);
};

// Options every primitive shares.
struct PrimitiveOptions {
  bool flatShaded = true;   // per-face normals (the low-poly look); false = smooth
  Color color{1, 1, 1, 1};  // vertex colour
};

// Primitives are centred on the origin; round ones stand along y.
namespace primitives {

// Box of `size` metres; UVs 0..1 on every face.
MeshData Box(const Vec3& size, const PrimitiveOptions& options = {});
// Cylinder of `radius` and `height` along y with capped ends.
MeshData Cylinder(float radius, float height, int segments = 12, const PrimitiveOptions& options = {});
// Cone with its base (radius) at y = -height/2 and tip at +height/2.
MeshData Cone(float radius, float height, int segments = 12, const PrimitiveOptions& options = {});
// UV sphere: `segments` around, `rings` from pole to pole.
MeshData Sphere(float radius, int segments = 12, int rings = 8, const PrimitiveOptions& options = {});
// Capsule along y: `height` is the full length including both caps.
MeshData Capsule(float radius, float height, int segments = 12, int rings = 4, const PrimitiveOptions& options = {});
// Horizontal plane facing +y, `width` along x and `depth` along z, split
// into subdivisions x subdivisions quads.
MeshData Plane(float width, float depth, int subdivisions = 1, const PrimitiveOptions& options = {});
// Upright quad in the xy plane facing -z (towards a camera looking along +z).
MeshData Quad(float width, float height, const PrimitiveOptions& options = {});

}  // namespace primitives
}  // namespace kv::render
