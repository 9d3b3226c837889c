// Private to the physics module: a triangle mesh shape that answers box and
// ray queries from a flat grid over its tree's leaves instead of walking the
// tree from the root. A cell lists the leaves whose boxes reach into it, in
// the tree's own order, and every candidate passes the very tests the tree
// walk puts a leaf to, so a query meets the same triangles in the same order
// and every contact and ray hit comes out bit for bit as Bullet's own.
// Queries too wide for the grid go to Bullet's walk.
#pragma once

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cstddef>
#include <optional>

#include <cstdint>
#include <vector>

class btCollisionDispatcher;
class btCollisionConfiguration;

namespace kv::phys {

// Puts, on `dispatcher`, the pair algorithm of a compound body and a grid
// mesh: Bullet's compound algorithm, which leaves a step out when that step
// could do nothing. That is when every child already has its algorithm and an
// empty contact manifold, overlaps the mesh's box (so none would be dropped),
// and lies, with a few millimetres to spare, wholly to one side of the plane
// of every triangle near it, beyond its manifold's contact breaking distance:
// Bullet's own triangle test then drops every one of those triangles before
// any contact is sought. Any other step runs Bullet's algorithm as it is.
// A one-child compound keeps the planes it was found clear of, out to a skin
// of 1.5 m with the room it had to each, and the next steps look at the mesh
// again only once the child's motion (its move plus what its turn sweeps)
// could have used up any of that room or left the skin.
void RegisterGridPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);

// Gives the mesh the box btTriangleMeshShape would find for it, asking for
// the support corner along each axis (a pass over every triangle per axis and
// side), in one pass: per axis and side, the first corner in triangle order
// with the greatest dot product. A shape made on the mesh then skips its own.
void PremakeMeshBox(btTriangleIndexVertexArray& mesh, const float* vertices, const int* indices, size_t triangles);

class GridMeshShape : public btBvhTriangleMeshShape {
 public:
  // Tells the shape apart from other triangle meshes (btCollisionShape's user index).
  static constexpr int kUserIndex = 0x4B564752;

  // As btBvhTriangleMeshShape with quantized boxes; call BuildGrid once the
  // shape has its tree (built here, or set with setOptimizedBvh).
  GridMeshShape(btStridingMeshInterface* mesh, bool buildBvh);

  void BuildGrid();
  // A new scaling builds a new tree: the grid is made again over it.
  void setLocalScaling(const btVector3& scaling) override;
  bool hasGrid() const { return !cellStart_.empty(); }
  size_t gridBytes() const;

  // Bullet's box of the mesh under `t`, given again without the arithmetic
  // while the transform, the mesh's box and the margin stay the same (a
  // compound body asks it for each of its children every step).
  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;

  // Every triangle whose leaf box meets the box, as processAllTriangles of the tree.
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  // Every triangle whose leaf box the segment crosses, as performRaycast.
  void Raycast(btTriangleCallback* callback, const btVector3& raySource, const btVector3& rayTarget) const;

 private:
  // Picks, in tree order, the leaves whose quantized boxes meet the query's
  // and that pass `test`; false when the query covers too many cells.
  template <class Test>
  bool Select(const unsigned short* qmin, const unsigned short* qmax, Test&& test) const;
  void ProcessSelected(btTriangleCallback* callback) const;
  void ProcessLeaf(btTriangleCallback* callback, int partId, int triangleIndex) const;

  struct Direct {
    const float* vertices = nullptr;  // null: read through the mesh interface
    int vertexStride = 0;             // in floats
    const int* indices = nullptr;
    int indexStride = 0;              // in ints
    btVector3 scaling{1, 1, 1};
  };
  Direct direct_;
  const btOptimizedBvh* tree_ = nullptr;  // the shape's tree when the grid was built
  int shiftX_ = 16, shiftZ_ = 16;  // quantized units per cell, as powers of two
  int cellsX_ = 0, cellsZ_ = 0;
  std::vector<uint32_t> cellStart_;  // cellsX_ * cellsZ_ + 1 offsets into leaves_
  std::vector<uint32_t> leaves_;     // node indices of leaves, ascending within a cell
  mutable std::vector<uint32_t> selected_;
  struct Box {
    float key[19];  // the transform's basis and origin, the mesh's box, the margin
    btVector3 min, max;
  };
  mutable std::optional<Box> box_;
};

}  // namespace kv::phys
