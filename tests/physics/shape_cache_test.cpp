// Mesh trees kept between runs: a tree read back gives the same rays and the
// same contacts as one built; a damaged, stale or foreign file is not used
// and is written again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "physics/physics_test_util.h"
#include "platform/physics/shape_cache.h"
#include "support/temp_dir.h"

namespace kv::phys {
namespace {

// Rolling ground of 60 x 60 cells (7,200 triangles): big enough to be kept.
test::Mesh Hills(float phase) {
  test::Mesh m = test::FlatGrid(30.0f, 0.0f, 60);
  for (Vec3& v : m.vertices) v.y = 0.8f * std::sin(0.37f * v.x + phase) * std::cos(0.23f * v.z);
  return m;
}

struct MeshData {
  std::vector<float> vertices;
  std::vector<int> indices;
  MeshView view() const { return {vertices.data(), vertices.size() / 3, indices.data(), indices.size()}; }
};

MeshData Flatten(const test::Mesh& m) {
  MeshData d;
  // As the world keeps them: placed by the collider's (identity) pose, which turns -0 into +0.
  for (const Vec3& v : m.vertices) d.vertices.insert(d.vertices.end(), {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f});
  for (uint32_t i : m.indices) d.indices.push_back(static_cast<int>(i));
  return d;
}

// What a world on this mesh answers: rays in many places and directions, and
// where a box dropped on it has slid to after two seconds.
struct Answers {
  std::vector<RayHit> hits;
  Vec3 boxAt{0.0f};
  Quat boxTurn{1, 0, 0, 0};
};

Answers Ask(const test::Mesh& mesh, const std::string& cacheDir) {
  WorldSettings s;
  s.shapeCacheDir = cacheDir;
  World world(s);
  world.AddBody(test::MeshBody(mesh));
  Answers a;
  for (int i = 0; i < 200; ++i) {
    const float x = -27.0f + 0.27f * static_cast<float>(i), z = 25.0f - 0.25f * static_cast<float>(i);
    const Vec3 dir(0.3f * std::sin(static_cast<float>(i)), -1.0f, 0.2f * std::cos(static_cast<float>(i)));
    auto hit = world.RayCast({x, 3.0f, z}, dir, 10.0f);
    a.hits.push_back(hit ? *hit : RayHit{});
  }
  const BodyId box = world.AddBody(test::BoxBody(BodyType::Dynamic, {1.3f, 2.0f, -0.7f}, {0.6f, 0.3f, 0.9f}, 5.0f));
  for (int step = 0; step < 200; ++step) world.Step(test::kDt);
  a.boxAt = world.Position(box);
  a.boxTurn = world.Rotation(box);
  return a;
}

void ExpectSame(const Answers& built, const Answers& other, const std::string& what) {
  ASSERT_EQ(built.hits.size(), other.hits.size());
  for (size_t i = 0; i < built.hits.size(); ++i) {
    // Bit for bit: the same tree walks to the same triangles in the same order.
    EXPECT_EQ(built.hits[i].triangleIndex, other.hits[i].triangleIndex) << what << ", ray " << i;
    EXPECT_EQ(built.hits[i].point, other.hits[i].point) << what << ", ray " << i;
    EXPECT_EQ(built.hits[i].normal, other.hits[i].normal) << what << ", ray " << i;
  }
  EXPECT_EQ(built.boxAt, other.boxAt) << what;
  EXPECT_EQ(built.boxTurn, other.boxTurn) << what;
}

TEST(ShapeCache, AKeptTreeAnswersAsTheBuiltOne) {
  const kvtest::TempDir dir("shape-cache");
  const test::Mesh mesh = Hills(0.0f);
  const MeshData data = Flatten(mesh);
  const Answers built = Ask(mesh, "");
  EXPECT_FALSE(std::filesystem::exists(CachedTreePath(dir.path(), data.view())));

  const Answers first = Ask(mesh, dir.path());  // builds and keeps the tree
  ASSERT_TRUE(std::filesystem::exists(CachedTreePath(dir.path(), data.view())));
  ASSERT_NE(LoadCachedTree(dir.path(), data.view()), nullptr);
  const Answers kept = Ask(mesh, dir.path());  // reads it back
  ExpectSame(built, first, "first run");
  ExpectSame(built, kept, "kept tree");
  ASSERT_TRUE(built.hits[100].body.IsValid());

  // Small meshes build faster than a file is read: nothing is kept for them.
  const kvtest::TempDir small("shape-cache-small");
  Ask(test::FlatGrid(10.0f, 0.0f, 8), small.path());
  EXPECT_TRUE(std::filesystem::is_empty(small.path()));
}

struct Damage {
  const char* name;
  std::function<void(const std::string& file, const std::string& otherMeshFile)> apply;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ShapeCache, ADamagedStaleOrForeignFileIsNotUsedAndIsWrittenAgain) {
  const std::vector<Damage> damages = {
      {"a flipped byte among the nodes",
       [](const std::string& f, const std::string&) {
         std::string b = Read(f);
         b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x40);
         Write(f, b);
       }},
      {"cut short", [](const std::string& f, const std::string&) { Write(f, Read(f).substr(0, Read(f).size() - 10)); }},
      {"a byte too many", [](const std::string& f, const std::string&) { Write(f, Read(f) + "x"); }},
      {"only a header", [](const std::string& f, const std::string&) { Write(f, Read(f).substr(0, 96)); }},
      {"another Bullet version",
       [](const std::string& f, const std::string&) {
         std::string b = Read(f);
         b[8] = static_cast<char>(b[8] + 1);
         Write(f, b);
       }},
      {"the tree of another mesh", [](const std::string& f, const std::string& other) { Write(f, Read(other)); }},
      {"not a tree at all", [](const std::string& f, const std::string&) { Write(f, std::string(5000, 'z')); }},
      {"empty", [](const std::string& f, const std::string&) { Write(f, ""); }},
  };
  const test::Mesh mesh = Hills(0.0f), other = Hills(1.5f);
  const MeshData data = Flatten(mesh), otherData = Flatten(other);
  const Answers built = Ask(mesh, "");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const kvtest::TempDir dir("shape-cache-damage");
    Ask(mesh, dir.path());
    Ask(other, dir.path());
    const std::string file = CachedTreePath(dir.path(), data.view());
    d.apply(file, CachedTreePath(dir.path(), otherData.view()));
    EXPECT_EQ(LoadCachedTree(dir.path(), data.view()), nullptr);
    ExpectSame(built, Ask(mesh, dir.path()), d.name);          // built again, the same world
    EXPECT_NE(LoadCachedTree(dir.path(), data.view()), nullptr);  // and kept again
  }
}

}  // namespace
}  // namespace kv::phys
