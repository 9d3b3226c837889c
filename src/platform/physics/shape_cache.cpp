/*
 * Writes Bullet's quantised bounding-volume trees to disk and rebuilds them from there without
 * running Bullet's tree builder. MeshHash supplies both the file name and a header field, so
 * storing and loading arrive at the same path from the mesh alone. A file is one Header, then the
 * node array, then the subtree array, all as raw memory. Loading checks the header, then the
 * sizes, then the content hash, then the links between nodes, and fills in a btOptimizedBvh only
 * after that. Nothing is kept in memory between calls, and failures come back as null or false.
 */
#include "platform/physics/shape_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv::phys {
namespace {

// The fields of Bullet's tree that a traversal reads, reached through a
// subclass (they are protected) by member pointers, which work on any tree.
struct TreeFields : btOptimizedBvh {
  // Each of these names a member inherited from btQuantizedBvh, so its type is a pointer to a
  // member of that base. That is why it can be applied to a plain btQuantizedBvh reference without
  // a cast.
  static constexpr auto aabbMin = &TreeFields::m_bvhAabbMin;
  static constexpr auto aabbMax = &TreeFields::m_bvhAabbMax;
  static constexpr auto quantization = &TreeFields::m_bvhQuantization;
  static constexpr auto curNodeIndex = &TreeFields::m_curNodeIndex;
  static constexpr auto useQuantization = &TreeFields::m_useQuantization;
  static constexpr auto nodes = &TreeFields::m_quantizedContiguousNodes;
  static constexpr auto traversalMode = &TreeFields::m_traversalMode;
  static constexpr auto subtrees = &TreeFields::m_SubtreeHeaders;
  static constexpr auto subtreeCount = &TreeFields::m_subtreeHeaderCount;
};

// Nodes and subtrees are hashed, written and read as raw bytes, so a change in their layout has to
// stop the build rather than change the file format unnoticed.
static_assert(std::is_trivially_copyable_v<btQuantizedBvhNode> && sizeof(btQuantizedBvhNode) == 16);
static_assert(std::is_trivially_copyable_v<btBvhSubtreeInfo> && sizeof(btBvhSubtreeInfo) == 32);

// Exactly eight characters with no terminator, so compare it with memcmp and not with string
// functions. Change it whenever the layout of Header or of the arrays changes, so that older files
// are turned down.
constexpr char kMagic[8] = {'K', 'V', 'B', 'V', 'H', 'T', '0', '1'};

struct Header {
  char magic[8];
  uint32_t bulletVersion;
  uint32_t scalarBytes;
  uint64_t meshHash;
  uint64_t vertexCount;
  uint64_t indexCount;
  float aabbMin[3];
  float aabbMax[3];
  float quantization[3];
  int32_t traversalMode;
  uint32_t nodeCount;
  uint32_t subtreeCount;
  uint64_t contentHash;  // of the nodes and subtrees that follow
};
// The fields add up to 96 with no padding: 40 bytes up to indexCount, 36 for the nine floats, 12
// for the three counts and modes, and 8 for contentHash, which lands on offset 88. A reordering
// that adds padding would break this.
static_assert(std::is_trivially_copyable_v<Header> && sizeof(Header) == 96);

constexpr uint64_t kFnvBasis = 1469598103934665603ull;

// Takes the running hash as `h`, so calls can be chained: hashing two blocks one after the other
// gives the same value as hashing them joined. The multiplication wraps modulo 2^64 by design.
uint64_t Fnv(uint64_t h, const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t ContentHash(const btQuantizedBvhNode* nodes, size_t nodeCount, const btBvhSubtreeInfo* subtrees,
                     size_t subtreeCount) {
  return Fnv(Fnv(kFnvBasis, nodes, nodeCount * sizeof(btQuantizedBvhNode)), subtrees,
             subtreeCount * sizeof(btBvhSubtreeInfo));
}

void Put(float out[3], const btVector3& v) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(v[i]);
}

bool Finite(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Every node and subtree points inside the mesh and the tree.
bool TreeIsSound(const Header& h, const std::vector<btQuantizedBvhNode>& nodes,
                 const std::vector<btBvhSubtreeInfo>& subtrees) {
  // Three indices make a triangle, so 12 indices allow triangle numbers 0 to 3.
  const int64_t triangles = static_cast<int64_t>(h.indexCount / 3);
  const int64_t count = static_cast<int64_t>(nodes.size());
  for (int64_t i = 0; i < count; ++i) {
    const btQuantizedBvhNode& n = nodes[static_cast<size_t>(i)];
    if (n.isLeafNode()) {
      // A leaf packs a part number and a triangle number into one integer. The tree covers a
      // single mesh part, so the part has to be 0.
      if (n.getPartId() != 0 || n.getTriangleIndex() >= triangles) return false;
    } else {
      // An inner node stores, negated, how many nodes to skip when its box is missed. Node 10 with
      // a stored -5 continues at node 15. A skip below 1 would never advance, and one past `count`
      // would leave the array; landing exactly on `count` ends the walk.
      const int64_t escape = -static_cast<int64_t>(n.m_escapeIndexOrTriangleIndex);
      if (escape < 1 || i + escape > count) return false;
    }
  }
  for (const btBvhSubtreeInfo& s : subtrees)
    if (s.m_rootNodeIndex < 0 || s.m_subtreeSize < 1 || int64_t{s.m_rootNodeIndex} + s.m_subtreeSize > count)
      return false;
  // The comparisons are written negated so that a NaN, for which each comparison is false, is
  // rejected as well.
  for (int a = 0; a < 3; ++a)
    if (!(h.aabbMin[a] <= h.aabbMax[a]) || !(h.quantization[a] > 0)) return false;
  return Finite(h.aabbMin) && Finite(h.aabbMax) && Finite(h.quantization) &&
         h.traversalMode >= btQuantizedBvh::TRAVERSAL_STACKLESS && h.traversalMode <= btQuantizedBvh::TRAVERSAL_RECURSIVE;
}

// Trees of meshes the content no longer has are not asked for again: past a
// few dozen files the oldest go.
void Prune(const std::string& dir) {
  // With 70 files the loop removes the six oldest. Age is the time of writing, as loading does not
  // touch it, so a tree in constant use can still be removed and is then built again.
  constexpr size_t kKeep = 64;
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".bvh") files.emplace_back(e.last_write_time(ec), e.path());
  if (files.size() <= kKeep) return;
  std::sort(files.begin(), files.end());
  for (size_t i = 0; i + kKeep < files.size(); ++i) std::filesystem::remove(files[i].second, ec);
}

}  // namespace

// The counts go in first, so the split between vertex bytes and index bytes is part of the hash.
// Vertices must be tightly packed, three floats each.
uint64_t MeshHash(const MeshView& mesh) {
  uint64_t h = kFnvBasis;
  const uint64_t counts[2] = {mesh.vertexCount, mesh.indexCount};
  h = Fnv(h, counts, sizeof counts);
  h = Fnv(h, mesh.vertices, mesh.vertexCount * 3 * sizeof(float));
  return Fnv(h, mesh.indices, mesh.indexCount * sizeof(int));
}

std::string CachedTreePath(const std::string& dir, const MeshView& mesh) {
  // The name needs 26 bytes with its terminator: 5 for the prefix, 16 hex digits and 4 for the
  // extension.
  char name[40];
  std::snprintf(name, sizeof name, "mesh-%016llx.bvh", static_cast<unsigned long long>(MeshHash(mesh)));
  return (std::filesystem::path(dir) / name).string();
}

std::unique_ptr<btOptimizedBvh> LoadCachedTree(const std::string& dir, const MeshView& mesh) {
  if (dir.empty()) return nullptr;
  std::ifstream in(CachedTreePath(dir, mesh), std::ios::binary);
  // The normal outcome for a mesh that has not been stored yet.
  if (!in) return nullptr;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.bulletVersion != BT_BULLET_VERSION ||
      h.scalarBytes != sizeof(btScalar) || h.meshHash != MeshHash(mesh) || h.vertexCount != mesh.vertexCount ||
      h.indexCount != mesh.indexCount)
    return nullptr;
  // A tree has fewer than two nodes per triangle; the file is exactly its header and arrays.
  if (h.nodeCount == 0 || h.nodeCount > 2 * (h.indexCount / 3) || h.subtreeCount > h.nodeCount) return nullptr;
  // These sizes come from the file, but the check above has already bounded them by the mesh: 12
  // indices are 4 triangles, so at most 8 nodes.
  std::vector<btQuantizedBvhNode> nodes(h.nodeCount);
  std::vector<btBvhSubtreeInfo> subtrees(h.subtreeCount);
  // The peek turns down a file with bytes left over after the arrays, just as a short read turns
  // down a truncated one.
  if (!in.read(reinterpret_cast<char*>(nodes.data()), static_cast<std::streamsize>(nodes.size() * sizeof nodes[0])) ||
      !in.read(reinterpret_cast<char*>(subtrees.data()),
               static_cast<std::streamsize>(subtrees.size() * sizeof subtrees[0])) ||
      in.peek() != std::char_traits<char>::eof())
    return nullptr;
  if (ContentHash(nodes.data(), nodes.size(), subtrees.data(), subtrees.size()) != h.contentHash) return nullptr;
  if (!TreeIsSound(h, nodes, subtrees)) return nullptr;

  auto tree = std::make_unique<btOptimizedBvh>();
  btQuantizedBvh& t = *tree;
  t.*TreeFields::aabbMin = btVector3(h.aabbMin[0], h.aabbMin[1], h.aabbMin[2]);
  t.*TreeFields::aabbMax = btVector3(h.aabbMax[0], h.aabbMax[1], h.aabbMax[2]);
  t.*TreeFields::quantization = btVector3(h.quantization[0], h.quantization[1], h.quantization[2]);
  t.*TreeFields::useQuantization = true;
  // Traversal takes the node count from this field, so it has to match the array filled below.
  t.*TreeFields::curNodeIndex = static_cast<int>(h.nodeCount);
  t.*TreeFields::traversalMode = static_cast<btQuantizedBvh::btTraversalMode>(h.traversalMode);
  (t.*TreeFields::nodes).reserve(static_cast<int>(nodes.size()));
  for (const btQuantizedBvhNode& n : nodes) (t.*TreeFields::nodes).expandNonInitializing() = n;
  (t.*TreeFields::subtrees).reserve(static_cast<int>(subtrees.size()));
  for (const btBvhSubtreeInfo& st : subtrees) (t.*TreeFields::subtrees).expandNonInitializing() = st;
  t.*TreeFields::subtreeCount = static_cast<int>(subtrees.size());
  return tree;
}

bool StoreCachedTree(const std::string& dir, const MeshView& mesh, const btOptimizedBvh& tree) {
  // The header keeps the tree's bounds as floats: a double build would not read back the same tree.
  if (dir.empty() || sizeof(btScalar) != sizeof(float)) return false;
  const btQuantizedBvh& t = tree;
  const auto& nodes = t.*TreeFields::nodes;
  const auto& subtrees = t.*TreeFields::subtrees;
  // The node array is allocated for the largest tree; the tree uses its first curNodeIndex nodes.
  const int used = t.*TreeFields::curNodeIndex;
  // Only the quantised node array is stored, so a tree built without quantisation, or an empty
  // one, is refused.
  if (!(t.*TreeFields::useQuantization) || used <= 0 || used > nodes.size()) return false;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.bulletVersion = BT_BULLET_VERSION;
  h.scalarBytes = sizeof(btScalar);
  h.meshHash = MeshHash(mesh);
  h.vertexCount = mesh.vertexCount;
  h.indexCount = mesh.indexCount;
  Put(h.aabbMin, t.*TreeFields::aabbMin);
  Put(h.aabbMax, t.*TreeFields::aabbMax);
  Put(h.quantization, t.*TreeFields::quantization);
  h.traversalMode = t.*TreeFields::traversalMode;
  h.nodeCount = static_cast<uint32_t>(used);
  h.subtreeCount = static_cast<uint32_t>(subtrees.size());
  // Indexing element 0 of an empty array is not allowed, so a tree without subtrees passes null
  // with a size of 0, which leaves the hash unchanged.
  const btBvhSubtreeInfo* subtreeData = subtrees.size() ? &subtrees[0] : nullptr;
  h.contentHash = ContentHash(&nodes[0], static_cast<size_t>(used), subtreeData,
                              static_cast<size_t>(subtrees.size()));

  // An error here is not looked at: if the folder is missing, opening the temporary file fails and
  // `ok` stays false.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = CachedTreePath(dir, mesh);
  // Written beside its place and renamed over it: a reader sees the whole
  // file or none (a second process racing to write the same tree writes the same bytes).
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  bool ok = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(&nodes[0]), static_cast<std::streamsize>(used * sizeof(btQuantizedBvhNode)));
    if (subtreeData)
      out.write(reinterpret_cast<const char*>(subtreeData),
                static_cast<std::streamsize>(subtrees.size() * sizeof(btBvhSubtreeInfo)));
    // Closing flushes the buffer, so a full disk shows in the stream state before the rename, not
    // after it.
    out.close();
    ok = static_cast<bool>(out);
  }
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  // Also reached when the rename failed, so no temporary file is left behind. Prune() would not
  // collect it, since its extension is not .bvh.
  if (!ok) std::filesystem::remove(temp, ec);
  if (ok) Prune(dir);
  return ok;
}

}  // namespace kv::phys
