#include "platform/physics/mesh_grid.h"

#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btPoolAllocator.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace kv::phys {
namespace {

// The tree's fields a walk reads, reached through a subclass (they are
// protected) by member pointers, which work on any tree.
struct Tree : btOptimizedBvh {
  static constexpr auto curNodeIndex = &Tree::m_curNodeIndex;
  static constexpr auto useQuantization = &Tree::m_useQuantization;
  static constexpr auto nodes = &Tree::m_quantizedContiguousNodes;
  static constexpr auto traversalMode = &Tree::m_traversalMode;
};

constexpr int kMaxQueryCells = 16;  // wider queries walk the tree

// The finest cells (a power of two of quantized units, the same along x and
// z; at most 128 along each) at which the leaves, each listed in every cell it
// reaches into, take at most a few entries each, or a small table in all.
int ShiftFor(const QuantizedNodeArray& nodes, int count) {
  size_t leaves = 0;
  for (int i = 0; i < count; ++i) leaves += nodes[i].isLeafNode() ? 1 : 0;
  const size_t budget = 4 * leaves + 32768;
  int shift = 9;
  for (; shift < 16; ++shift) {
    size_t entries = 0;
    for (int i = 0; i < count && entries <= budget; ++i) {
      const btQuantizedBvhNode& n = nodes[i];
      if (!n.isLeafNode()) continue;
      entries += static_cast<size_t>((n.m_quantizedAabbMax[0] >> shift) - (n.m_quantizedAabbMin[0] >> shift) + 1) *
                 static_cast<size_t>((n.m_quantizedAabbMax[2] >> shift) - (n.m_quantizedAabbMin[2] >> shift) + 1);
    }
    if (entries <= budget) break;
  }
  return shift;
}

// A part of the mesh's arrays as Bullet hands them out; unlock it after use.
struct LockedPart {
  const unsigned char* vertexbase = nullptr;
  PHY_ScalarType type = PHY_INTEGER;
  int stride = 0;
  const unsigned char* indexbase = nullptr;
  int indexstride = 0;
  PHY_ScalarType indicestype = PHY_INTEGER;
};

LockedPart LockPart(const btStridingMeshInterface& mesh, int part) {
  LockedPart p;
  int numverts = 0;
  int numfaces = 0;
  mesh.getLockedReadOnlyVertexIndexBase(&p.vertexbase, numverts, p.type, p.stride, &p.indexbase, p.indexstride,
                                        numfaces, p.indicestype, part);
  return p;
}

}  // namespace

void PremakeMeshBox(btTriangleIndexVertexArray& mesh, const float* vertices, const int* indices, size_t triangles) {
  // As btTriangleMeshShape::localGetSupportingVertex: the axis turned by an
  // identity basis, a dot product with every corner that passes the query
  // box's test, the first of the greatest kept.
  btVector3 axes[6];
  for (int i = 0; i < 3; ++i) {
    btVector3 up(0, 0, 0), down(0, 0, 0);
    up[i] = btScalar(1.);
    down[i] = btScalar(-1.);
    axes[2 * i] = up * btMatrix3x3::getIdentity();
    axes[2 * i + 1] = down * btMatrix3x3::getIdentity();
  }
  btScalar best[6];
  btVector3 corner[6];
  for (int k = 0; k < 6; ++k) {
    best[k] = btScalar(-BT_LARGE_FLOAT);
    corner[k] = btVector3(0, 0, 0);
  }
  const btVector3 scaling = mesh.getScaling();
  const btVector3 queryMax(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
  const btVector3 queryMin = -queryMax;
  for (size_t t = 0; t < triangles; ++t) {
    btVector3 triangle[3];
    for (int j = 0; j < 3; ++j) {
      const float* v = vertices + 3 * static_cast<size_t>(indices[3 * t + static_cast<size_t>(j)]);
      triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
    }
    if (!TestTriangleAgainstAabb2(triangle, queryMin, queryMax)) continue;
    for (int k = 0; k < 6; ++k)
      for (int j = 0; j < 3; ++j) {
        const btScalar dot = axes[k].dot(triangle[j]);
        if (dot > best[k]) {
          best[k] = dot;
          corner[k] = triangle[j];
        }
      }
  }
  // Concave shapes have no margin.
  const btScalar margin = 0;
  btVector3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    hi[i] = corner[2 * i][i] + margin;
    lo[i] = corner[2 * i + 1][i] - margin;
  }
  mesh.setPremadeAabb(lo, hi);
}

GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh, bool buildBvh)
    : btBvhTriangleMeshShape(mesh, true, buildBvh) {
  setUserIndex(kUserIndex);
}

void GridMeshShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
  float key[19];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) key[3 * r + c] = t.getBasis()[r][c];
  for (int i = 0; i < 3; ++i) {
    key[9 + i] = t.getOrigin()[i];
    key[12 + i] = m_localAabbMin[i];
    key[15 + i] = m_localAabbMax[i];
  }
  key[18] = getMargin();
  // Compared bit for bit: the same inputs give Bullet's same answer.
  if (box_ && std::memcmp(box_->key, key, sizeof key) == 0) {
    aabbMin = box_->min;
    aabbMax = box_->max;
    return;
  }
  btBvhTriangleMeshShape::getAabb(t, aabbMin, aabbMax);
  box_.emplace();
  std::memcpy(box_->key, key, sizeof key);
  box_->min = aabbMin;
  box_->max = aabbMax;
}

void GridMeshShape::setLocalScaling(const btVector3& scaling) {
  const bool hadGrid = hasGrid();
  btBvhTriangleMeshShape::setLocalScaling(scaling);
  if (hadGrid) BuildGrid();
}

size_t GridMeshShape::gridBytes() const {
  return (cellStart_.capacity() + leaves_.capacity()) * sizeof(uint32_t);
}

void GridMeshShape::BuildGrid() {
  cellStart_.clear();
  leaves_.clear();
  direct_ = {};
  tree_ = getOptimizedBvh();
  // One part of float corners and int indices in arrays of ours: read in place.
  if (dynamic_cast<btTriangleIndexVertexArray*>(m_meshInterface) && m_meshInterface->getNumSubParts() == 1) {
    const LockedPart p = LockPart(*m_meshInterface, 0);
    if (p.type == PHY_FLOAT && p.indicestype == PHY_INTEGER && p.stride % sizeof(float) == 0 &&
        p.indexstride % sizeof(int) == 0) {
      direct_.vertices = reinterpret_cast<const float*>(p.vertexbase);
      direct_.vertexStride = p.stride / static_cast<int>(sizeof(float));
      direct_.indices = reinterpret_cast<const int*>(p.indexbase);
      direct_.indexStride = p.indexstride / static_cast<int>(sizeof(int));
      direct_.scaling = m_meshInterface->getScaling();
    }
    m_meshInterface->unLockReadOnlyVertexBase(0);
  }
  const btOptimizedBvh* tree = tree_;
  // The cache-friendly walk visits subtrees by their headers: keep to it.
  if (!tree || !(tree->*Tree::useQuantization) ||
      tree->*Tree::traversalMode == btQuantizedBvh::TRAVERSAL_STACKLESS_CACHE_FRIENDLY)
    return;
  const QuantizedNodeArray& nodes = tree->*Tree::nodes;
  const int count = std::min(tree->*Tree::curNodeIndex, nodes.size());
  shiftX_ = shiftZ_ = ShiftFor(nodes, count);
  cellsX_ = (65535 >> shiftX_) + 1;
  cellsZ_ = (65535 >> shiftZ_) + 1;
  std::vector<uint32_t> counts(static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsZ_) + 1, 0);
  auto forCells = [&](const btQuantizedBvhNode& n, auto&& f) {
    for (int z = n.m_quantizedAabbMin[2] >> shiftZ_; z <= (n.m_quantizedAabbMax[2] >> shiftZ_); ++z)
      for (int x = n.m_quantizedAabbMin[0] >> shiftX_; x <= (n.m_quantizedAabbMax[0] >> shiftX_); ++x)
        f(static_cast<size_t>(z) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x));
  };
  for (int i = 0; i < count; ++i)
    if (nodes[i].isLeafNode()) forCells(nodes[i], [&](size_t cell) { ++counts[cell + 1]; });
  for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
  leaves_.resize(counts.back());
  std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
  // Leaves go in by ascending node index, so every cell's list is in tree order.
  for (int i = 0; i < count; ++i)
    if (nodes[i].isLeafNode()) forCells(nodes[i], [&](size_t cell) { leaves_[fill[cell]++] = static_cast<uint32_t>(i); });
  cellStart_ = std::move(counts);
  cellStart_.shrink_to_fit();
  leaves_.shrink_to_fit();
}

template <class Test>
bool GridMeshShape::Select(const unsigned short* qmin, const unsigned short* qmax, Test&& test) const {
  const int x0 = qmin[0] >> shiftX_, x1 = qmax[0] >> shiftX_;
  const int z0 = qmin[2] >> shiftZ_, z1 = qmax[2] >> shiftZ_;
  if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxQueryCells) return false;
  const QuantizedNodeArray& nodes = tree_->*Tree::nodes;
  selected_.clear();
  if (x0 == x1 && z0 == z1) {  // one cell, the usual wheel ray: its leaves are in tree order
    const size_t cell = static_cast<size_t>(z0) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x0);
    for (uint32_t k = cellStart_[cell], end = cellStart_[cell + 1]; k < end; ++k) {
      const uint32_t i = leaves_[k];
      const btQuantizedBvhNode& n = nodes[static_cast<int>(i)];
      if (testQuantizedAabbAgainstQuantizedAabb(qmin, qmax, n.m_quantizedAabbMin, n.m_quantizedAabbMax) && test(n))
        selected_.push_back(i);
    }
    return true;
  }
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(cellsX_) + static_cast<size_t>(x);
      for (uint32_t k = cellStart_[cell], end = cellStart_[cell + 1]; k < end; ++k) {
        const uint32_t i = leaves_[k];
        const btQuantizedBvhNode& n = nodes[static_cast<int>(i)];
        if (!testQuantizedAabbAgainstQuantizedAabb(qmin, qmax, n.m_quantizedAabbMin, n.m_quantizedAabbMax)) continue;
        // A leaf over several of the cells is taken in the first of them.
        if (std::max(n.m_quantizedAabbMin[0] >> shiftX_, x0) != x || std::max(n.m_quantizedAabbMin[2] >> shiftZ_, z0) != z)
          continue;
        if (test(n)) selected_.push_back(i);
      }
    }
  // Several cells' leaves are merged into the tree's order.
  std::sort(selected_.begin(), selected_.end());
  return true;
}

void GridMeshShape::ProcessSelected(btTriangleCallback* callback) const {
  const QuantizedNodeArray& nodes = tree_->*Tree::nodes;
  // Taken out: a callback may query this shape again.
  std::vector<uint32_t> leaves;
  leaves.swap(selected_);
  for (uint32_t i : leaves) {
    const btQuantizedBvhNode& n = nodes[static_cast<int>(i)];
    ProcessLeaf(callback, n.getPartId(), n.getTriangleIndex());
  }
  leaves.swap(selected_);
}

// As the tree's own node callback: the triangle's corners, last first, scaled.
void GridMeshShape::ProcessLeaf(btTriangleCallback* callback, int partId, int triangleIndex) const {
  if (direct_.vertices && partId == 0) {
    const int* corners = direct_.indices + static_cast<ptrdiff_t>(triangleIndex) * direct_.indexStride;
    btVector3 triangle[3];
    for (int j = 2; j >= 0; j--) {
      const float* v = direct_.vertices + static_cast<ptrdiff_t>(corners[j]) * direct_.vertexStride;
      triangle[j] = btVector3(v[0] * direct_.scaling.getX(), v[1] * direct_.scaling.getY(), v[2] * direct_.scaling.getZ());
    }
    callback->processTriangle(triangle, partId, triangleIndex);
    return;
  }
  const auto [vertexbase, type, stride, indexbase, indexstride, indicestype] = LockPart(*m_meshInterface, partId);
  const auto* gfxbase = reinterpret_cast<const unsigned int*>(indexbase + triangleIndex * indexstride);
  const btVector3& scaling = m_meshInterface->getScaling();
  btVector3 triangle[3];
  for (int j = 2; j >= 0; j--) {
    const int index = indicestype == PHY_SHORT     ? reinterpret_cast<const unsigned short*>(gfxbase)[j]
                      : indicestype == PHY_INTEGER ? static_cast<int>(gfxbase[j])
                                                   : reinterpret_cast<const unsigned char*>(gfxbase)[j];
    if (type == PHY_FLOAT) {
      const auto* v = reinterpret_cast<const float*>(vertexbase + index * stride);
      triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
    } else {
      const auto* v = reinterpret_cast<const double*>(vertexbase + index * stride);
      triangle[j] = btVector3(btScalar(v[0]) * scaling.getX(), btScalar(v[1]) * scaling.getY(),
                              btScalar(v[2]) * scaling.getZ());
    }
  }
  callback->processTriangle(triangle, partId, triangleIndex);
  m_meshInterface->unLockReadOnlyVertexBase(partId);
}

void GridMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  if (hasGrid()) {
    unsigned short qmin[3], qmax[3];
    tree_->quantizeWithClamp(qmin, aabbMin, 0);
    tree_->quantizeWithClamp(qmax, aabbMax, 1);
    if (Select(qmin, qmax, [](const btQuantizedBvhNode&) { return true; })) {
      ProcessSelected(callback);
      return;
    }
  }
  btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
}

// As btQuantizedBvh::walkStacklessQuantizedTreeAgainstRay with no box extents:
// a leaf is met when its quantized box meets the segment's and the segment
// crosses its box; every box above it then passes the same tests.
void GridMeshShape::Raycast(btTriangleCallback* callback, const btVector3& raySource,
                            const btVector3& rayTarget) const {
  if (hasGrid()) {
    const btVector3 aabbMin(0, 0, 0), aabbMax(0, 0, 0);
    btVector3 rayDirection = (rayTarget - raySource);
    rayDirection.safeNormalize();
    const btScalar lambdaMax = rayDirection.dot(rayTarget - raySource);
    rayDirection[0] = rayDirection[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[0];
    rayDirection[1] = rayDirection[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[1];
    rayDirection[2] = rayDirection[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDirection[2];
    const unsigned int sign[3] = {rayDirection[0] < 0.0, rayDirection[1] < 0.0, rayDirection[2] < 0.0};
    btVector3 rayAabbMin = raySource, rayAabbMax = raySource;
    rayAabbMin.setMin(rayTarget);
    rayAabbMax.setMax(rayTarget);
    rayAabbMin += aabbMin;
    rayAabbMax += aabbMax;
    unsigned short qmin[3], qmax[3];
    tree_->quantizeWithClamp(qmin, rayAabbMin, 0);
    tree_->quantizeWithClamp(qmax, rayAabbMax, 1);
    auto crosses = [&](const btQuantizedBvhNode& n) {
      btVector3 bounds[2] = {tree_->unQuantize(n.m_quantizedAabbMin), tree_->unQuantize(n.m_quantizedAabbMax)};
      bounds[0] -= aabbMax;
      bounds[1] -= aabbMin;
      btScalar param = 1.0;
      return btRayAabb2(raySource, rayDirection, sign, bounds, param, 0.0f, lambdaMax);
    };
    if (Select(qmin, qmax, crosses)) {
      ProcessSelected(callback);
      return;
    }
  }
  const_cast<GridMeshShape*>(this)->performRaycast(callback, raySource, rayTarget);
}

// ---------------------------------------------------------------- pairs

namespace {

constexpr btScalar kClearance = 0.005f;  // in metres, beyond Bullet's own tests' rounding
constexpr btScalar kSkin = 1.5f;         // in metres: how far around a child the kept planes reach
constexpr int kMaxKeptPlanes = 48;

// The planes near a child when it was last found clear, each with the room
// the child had to it, so that the next steps need no look at the mesh while
// the child has not moved (by its bound) into any of that room or out of
// the skin the planes were gathered over.
struct Clearance {
  btTransform pose;        // the child in the mesh's space when the planes were gathered
  btScalar distance = 0;   // the contact distance they were measured against
  btScalar radius = 0;     // the child's reach from its origin
  int count = 0;
  btVector3 side[kMaxKeptPlanes];  // unit normal towards the child's side
  btScalar room[kMaxKeptPlanes];   // clear distance beyond `distance`, in metres
};

// True when the convex lies, by more than `distance`, wholly on one side of
// the plane of every triangle it is given (in the mesh's space).
// Triangles whose own box misses `near` (the box a step's contact search
// uses, grown) cannot touch the child this step; with `keep`, their planes,
// out to the skin, are gathered for the steps to come.
struct PlaneSideTest : public btTriangleCallback {
  PlaneSideTest(const btConvexShape& convex, const btTransform& convexInMesh, btScalar distance,
                const btVector3& nearMin, const btVector3& nearMax, Clearance* keep)
      : convex_(convex), pose_(convexInMesh), toConvex_(convexInMesh.getBasis().transpose()), distance_(distance),
        nearMin_(nearMin), nearMax_(nearMax), keep_(keep) {}

  void processTriangle(btVector3* triangle, int, int) override {
    if (!clear) return;
    btVector3 lo = triangle[0], hi = triangle[0];
    for (int j = 1; j < 3; ++j) {
      lo.setMin(triangle[j]);
      hi.setMax(triangle[j]);
    }
    const bool near = TestAabbAgainstAabb2(lo, hi, nearMin_, nearMax_);
    if (!near && !keep_) return;
    btVector3 normal = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
    btScalar below = 0, above = 0;
    if (normal.length2() > btScalar(1e-12)) {
      normal.normalize();
      const btScalar plane = normal.dot(triangle[0]);
      below = plane - normal.dot(pose_ * convex_.localGetSupportingVertex(toConvex_ * normal));
      above = normal.dot(pose_ * convex_.localGetSupportingVertex(toConvex_ * -normal)) - plane;
    }
    const bool free = below > distance_ || above > distance_;
    if (!free) {
      if (near) clear = false;
      Forget();
      return;
    }
    if (!keep_) return;
    if (keep_->count == kMaxKeptPlanes) {
      Forget();
      return;
    }
    keep_->side[keep_->count] = below > above ? -normal : normal;
    keep_->room[keep_->count] = (below > above ? below : above) - distance_;
    ++keep_->count;
  }

  // The skin holds a plane that cannot be kept: nothing is kept.
  void Forget() {
    if (keep_) keep_->count = -1;
    keep_ = nullptr;
  }

  const btConvexShape& convex_;
  btTransform pose_;
  btMatrix3x3 toConvex_;
  btScalar distance_;
  btVector3 nearMin_, nearMax_;
  Clearance* keep_;
  bool clear = true;
};

// Still clear by the kept planes: the child has moved by less than the skin,
// and towards none of the planes by as much as the room it had.
bool StillClear(const Clearance& c, const btTransform& pose, btScalar distance) {
  if (c.count < 0 || distance != c.distance) return false;
  const btVector3 moved = pose.getOrigin() - c.pose.getOrigin();
  // How far the turn carries any point of the child: at most the radius times
  // the (Frobenius, so no smaller) norm of the change of its basis.
  btScalar turn2 = 0;
  for (int r = 0; r < 3; ++r) turn2 += (pose.getBasis()[r] - c.pose.getBasis()[r]).length2();
  const btScalar sweep = btSqrt(turn2) * c.radius;
  if (!(moved.length() + sweep + kClearance < kSkin)) return false;
  for (int k = 0; k < c.count; ++k)
    if (!(c.room[k] > sweep + kClearance - c.side[k].dot(moved))) return false;
  return true;
}

class GridCompoundAlgorithm : public btCompoundCollisionAlgorithm {
 public:
  GridCompoundAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0Wrap,
                        const btCollisionObjectWrapper* body1Wrap, bool isSwapped)
      : btCompoundCollisionAlgorithm(ci, body0Wrap, body1Wrap, isSwapped) {}

  void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                        const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
    if (NothingToDo(m_isSwapped ? body1Wrap : body0Wrap, m_isSwapped ? body0Wrap : body1Wrap, dispatchInfo, *resultOut))
      return;
    btCompoundCollisionAlgorithm::processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
  }

  struct CreateFunc : public btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(GridCompoundAlgorithm));
      return new (mem) GridCompoundAlgorithm(ci, body0Wrap, body1Wrap, m_swapped);
    }
  };

 private:
  bool NothingToDo(const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* meshWrap,
                   const btDispatcherInfo& dispatchInfo, const btManifoldResult& resultOut) const {
    const btCollisionShape* meshShape = meshWrap->getCollisionShape();
    if (meshShape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE || meshShape->getUserIndex() != GridMeshShape::kUserIndex)
      return false;
    if (dispatchInfo.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE || resultOut.m_closestPointDistanceThreshold != 0)
      return false;
    const auto& mesh = static_cast<const GridMeshShape&>(*meshShape);
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
    const int children = compound->getNumChildShapes();
    if (children == 0 || compound->getUpdateRevision() != m_compoundShapeRevision ||
        m_childCollisionAlgorithms.size() != children)
      return false;
    btVector3 meshMin, meshMax;
    mesh.getAabb(meshWrap->getWorldTransform(), meshMin, meshMax);
    const btTransform toMesh = meshWrap->getWorldTransform().inverse();
    const btVector3 clearance(kClearance, kClearance, kClearance);
    thread_local btManifoldArray manifolds;  // kept: a fresh one is a heap round trip per pair and step
    for (int i = 0; i < children; ++i) {
      btCollisionAlgorithm* child = m_childCollisionAlgorithms[i];
      const btCollisionShape* shape = compound->getChildShape(i);
      if (!child || !shape->isConvex()) return false;
      manifolds.resize(0);
      child->getAllContactManifolds(manifolds);
      if (manifolds.size() != 1 || manifolds[0]->getNumContacts() != 0) return false;
      const btTransform childWorld = compoundWrap->getWorldTransform() * compound->getChildTransform(i);
      // Well inside the mesh's box: Bullet keeps the child's algorithm.
      btVector3 childMin, childMax;
      shape->getAabb(childWorld, childMin, childMax);
      if (!TestAabbAgainstAabb2(childMin + clearance, childMax - clearance, meshMin, meshMax)) return false;
      // Every triangle whose box meets the child's, with room to spare.
      const btTransform childInMesh = toMesh * childWorld;
      // The triangles' margin too, as a contact search between the two would count it.
      const btScalar distance = manifolds[0]->getContactBreakingThreshold() + mesh.getMargin() + kClearance;
      const bool keep = children == 1;  // one child, one set of kept planes
      if (keep && clearance_ && StillClear(*clearance_, childInMesh, distance)) continue;
      const btScalar reach = distance + mesh.getMargin() + kClearance;
      btVector3 lo, hi;
      shape->getAabb(childInMesh, lo, hi);
      const btVector3 nearMin = lo - btVector3(reach, reach, reach), nearMax = hi + btVector3(reach, reach, reach);
      if (keep) {
        if (!clearance_) clearance_ = std::make_unique<Clearance>();
        btVector3 centre;
        btScalar radius;
        shape->getBoundingSphere(centre, radius);
        clearance_->pose = childInMesh;
        clearance_->distance = distance;
        clearance_->radius = centre.length() + radius;
        clearance_->count = 0;
      }
      PlaneSideTest test(*static_cast<const btConvexShape*>(shape), childInMesh, distance, nearMin, nearMax,
                         keep ? clearance_.get() : nullptr);
      const btVector3 skin = keep ? btVector3(kSkin, kSkin, kSkin) : btVector3(0, 0, 0);
      mesh.processAllTriangles(&test, nearMin - skin, nearMax + skin);
      if (!test.clear) return false;
    }
    return true;
  }

  mutable std::unique_ptr<Clearance> clearance_;
};

}  // namespace

void RegisterGridPairs(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  static GridCompoundAlgorithm::CreateFunc straight(false), swapped(true);
  // It must fit the dispatcher's pool of collision algorithms (Bullet's
  // largest algorithm sets its size; ours is its compound one and a pointer).
  const btPoolAllocator* pool = config.getCollisionAlgorithmPool();
  if (pool && pool->getElementSize() < static_cast<int>(sizeof(GridCompoundAlgorithm))) return;
  dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &straight);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &swapped);
}

}  // namespace kv::phys
