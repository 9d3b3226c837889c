// Private to the physics module: the bounding-volume trees of mesh colliders
// kept in a folder between runs. Building the tree of a track's mesh is most
// of a race's physics set-up; a tree read back is the same tree, node for
// node, so a race on it is the same race.
//
// A file is named by a hash of the mesh's vertices and indices and is used
// only when its header matches the mesh (counts, hash, Bullet's version and
// number format), its contents match their checksum and every node points
// inside the mesh and the tree; anything else is ignored and the tree is
// built and written again.
#pragma once

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kv::phys {

struct MeshView {
  const float* vertices = nullptr;  // x, y, z per vertex
  size_t vertexCount = 0;
  const int* indices = nullptr;  // three per triangle
  size_t indexCount = 0;
};

// The hash a cached tree is filed under.
uint64_t MeshHash(const MeshView& mesh);
// The file a mesh's tree is kept in, inside `dir`.
std::string CachedTreePath(const std::string& dir, const MeshView& mesh);

// The tree kept for this mesh in `dir`, or null when there is none fit to use.
std::unique_ptr<btOptimizedBvh> LoadCachedTree(const std::string& dir, const MeshView& mesh);
// Keeps the tree (built over `mesh`) in `dir`, written whole or not at all.
// Returns false when it could not be written (the game goes on without it).
bool StoreCachedTree(const std::string& dir, const MeshView& mesh, const btOptimizedBvh& tree);

}  // namespace kv::phys
