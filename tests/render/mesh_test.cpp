/*
 * Checks mesh building and splitting on plain arrays, without a renderer. Facing is recomputed
 * from positions and indices, then compared with the stored normals, so a wrong winding cannot
 * hide behind a right normal. The edits that follow, flat shading and Append, must keep both the
 * geometry and the material slots, and Valid must refuse data that breaks its rules. The last
 * tests cut a mesh into map squares in place and compare the triangles before and after as
 * unordered collections.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <string>
#include <utility>

#include "platform/render/mesh_data.h"
#include "platform/render/mesh_sections.h"

namespace kv::render {
namespace {

struct PrimitiveCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  std::string name;
  std::function<MeshData(bool flat)> build;
  // Extent from the centre along each axis: a capsule of radius 0.5 and height 3 gives {0.5, 1.5,
  // 0.5}, its caps counted in the height.
  Vec3 halfSize;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

// Every triangle must face away from the primitive's centre: front faces
// are clockwise seen from the front (outward normal = cross(b - a, c - a)),
// or back-face culling eats the mesh.
TEST_P(PrimitiveTest, IsValidFacesOutwardAndFitsItsSize) {
  for (bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat" : "smooth");
    const MeshData m = GetParam().build(flat);
    ASSERT_TRUE(m.Valid());
    ASSERT_EQ(m.normals.size(), m.positions.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
      const Vec3 n = glm::cross(b - a, c - a);
      // The shapes are convex and centred on the origin, so a triangle's centroid also serves as
      // its outward direction. The strict comparison refuses triangles without area too, as their
      // cross product is zero.
      ASSERT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3 << " faces inwards";
      // The stored normal agrees with the winding.
      ASSERT_GT(glm::dot(m.normals[m.indices[t]], n), 0.0f);
    }
    const Aabb box = m.Bounds();
    EXPECT_NEAR(box.max.y, GetParam().halfSize.y, 1e-4f);
    EXPECT_NEAR(box.min.y, -GetParam().halfSize.y, 1e-4f);
    // Looser than the height: a round shape is a polygon whose widest corner may miss the x axis.
    // A corner 10 degrees off it on a radius of 1 reaches only 0.985.
    EXPECT_NEAR(box.max.x, GetParam().halfSize.x, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"box",
                      [](bool f) {
                        return primitives::Box({2, 4, 6}, {f});
                      },
                      {1, 2, 3}},
        PrimitiveCase{"cylinder", [](bool f) { return primitives::Cylinder(1, 3, 12, {f}); }, {1, 1.5f, 1}},
        PrimitiveCase{"cone", [](bool f) { return primitives::Cone(1, 2, 9, {f}); }, {1, 1, 1}},
        PrimitiveCase{"sphere", [](bool f) { return primitives::Sphere(1.5f, 12, 8, {f}); }, {1.5f, 1.5f, 1.5f}},
        PrimitiveCase{"capsule", [](bool f) { return primitives::Capsule(0.5f, 3, 10, 3, {f}); }, {0.5f, 1.5f, 0.5f}}),
    [](const auto& c) { return c.param.name; });

TEST(MeshData, FlatPlaneFacesUpAndQuadFacesTheDefaultCamera) {
  const MeshData plane = primitives::Plane(4, 2, 3);
  const MeshData quad = primitives::Quad(1, 1);
  for (const auto& [mesh, facing] : {std::pair{&plane, Vec3(0, 1, 0)}, std::pair{&quad, Vec3(0, 0, -1)}}) {
    ASSERT_TRUE(mesh->Valid());
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3 a = mesh->positions[mesh->indices[t]];
      const Vec3 n = glm::cross(mesh->positions[mesh->indices[t + 1]] - a, mesh->positions[mesh->indices[t + 2]] - a);
      EXPECT_GT(glm::dot(glm::normalize(n), facing), 0.99f);
    }
  }
  EXPECT_EQ(plane.TriangleCount(), 3u * 3u * 2u);
}

TEST(MeshData, FlatShadingGivesEachTriangleItsOwnVerticesAndKeepsSlots) {
  MeshData m = primitives::Sphere(1, 6, 4, {.flatShaded = false});
  // The first slot takes four triangles, so its border lies at index 12 and must still be there
  // after the vertices are pulled apart.
  m.subMeshes = {SubMesh{0, 12}, SubMesh{12, static_cast<uint32_t>(m.indices.size() - 12)}};
  const size_t tris = m.TriangleCount();
  m.MakeFlatShaded();
  ASSERT_TRUE(m.Valid());
  EXPECT_EQ(m.VertexCount(), tris * 3);
  ASSERT_EQ(m.SlotCount(), 2u);
  EXPECT_EQ(m.subMeshes[1].indexStart, 12u);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    EXPECT_EQ(m.normals[t], m.normals[t + 1]);
    EXPECT_EQ(m.normals[t], m.normals[t + 2]);
  }
}

TEST(MeshData, AppendAddsSlotsAndAMirroredCopyStillFacesOutwards) {
  MeshData body = primitives::Box({1, 1, 1});
  Mat4 mirror(1.0f);
  // A negative determinant reverses the winding, so unless Append turns the index order round, the
  // copied box would be inside out and culled.
  mirror[0][0] = -1.0f;  // mirror in x
  mirror[3] = Vec4(5, 0, 0, 1);
  body.Append(primitives::Box({1, 1, 1}), mirror, /*newSlot=*/true);
  body.Append(primitives::Box({1, 1, 1}), Mat4(1.0f), /*newSlot=*/false);
  ASSERT_TRUE(body.Valid());
  ASSERT_EQ(body.SlotCount(), 2u);
  EXPECT_EQ(body.subMeshes[0].indexCount, 36u);
  // Without a new slot the third box joins the last one: 36 + 36 indices.
  EXPECT_EQ(body.subMeshes[1].indexCount, 72u);
  // The mirrored box: triangles 12..23, centred at x = 5.
  for (size_t t = 36; t < 72; t += 3) {
    const Vec3 a = body.positions[body.indices[t]], b = body.positions[body.indices[t + 1]],
               c = body.positions[body.indices[t + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    // The copy stands at x = 5, so the outward direction is measured from there and not from the
    // origin.
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - Vec3(5, 0, 0)), 0.0f);
    EXPECT_GT(glm::dot(body.normals[body.indices[t]], n), 0.0f);
  }
}

TEST(MeshData, ValidRejectsBrokenData) {
  const MeshData good = primitives::Box({1, 1, 1});
  ASSERT_TRUE(good.Valid());
  // Each entry breaks one rule of a box with 36 indices: dropping one leaves 35, not a multiple of
  // three, and a slot of 9 starting at 30 ends at 39.
  const std::vector<std::pair<const char*, std::function<void(MeshData&)>>> breakages = {
      {"index out of range", [](MeshData& m) { m.indices[4] = 999; }},
      {"not triangles", [](MeshData& m) { m.indices.pop_back(); }},
      {"normals short", [](MeshData& m) { m.normals.pop_back(); }},
      {"colours short", [](MeshData& m) { m.colors.resize(3); }},
      {"slot past the end",
       [](MeshData& m) {
         m.subMeshes = {SubMesh{30, 9}};
       }},
      {"empty", [](MeshData& m) { m = MeshData{}; }},
  };
  for (const auto& [what, breakIt] : breakages) {
    // A fresh copy each time, so that one breakage cannot make the next one fail.
    MeshData m = good;
    breakIt(m);
    EXPECT_FALSE(m.Valid()) << what;
  }
}

}  // namespace
}  // namespace kv::render

namespace kv::render {
namespace {

// A strip of ground 16 m wide and `length` long along z, in two slots (left and right halves).
MeshData Strip(float length) {
  MeshData left = primitives::Plane(8, length, 32), right = primitives::Plane(8, length, 32);
  MeshData m;
  // Planes are centred on the origin; moving each by half the length makes the strip run from z =
  // 0 to z = length.
  m.Append(left, glm::translate(Mat4(1.0f), Vec3(-4, 0, 0.5f * length)), true);
  m.Append(right, glm::translate(Mat4(1.0f), Vec3(4, 0, 0.5f * length)), true);
  return m;
}

// Each triangle becomes its nine coordinates. The order of triangles is ignored, but the order of
// corners within one counts, and a multiset notices duplicates. Exact floats will do because
// splitting should move no vertex.
std::multiset<std::array<float, 9>> Triangles(const MeshData& m, uint32_t start, uint32_t count) {
  std::multiset<std::array<float, 9>> out;
  for (uint32_t t = start; t < start + count; t += 3) {
    std::array<float, 9> tri{};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) tri[3 * k + c] = m.positions[m.indices[t + k]][c];
    out.insert(tri);
  }
  return out;
}

TEST(MeshSections, ALongMeshSplitsIntoSquaresEachTriangleOnceWithinItsSlot) {
  const MeshData before = Strip(300);
  MeshData after = before;
  const std::vector<MeshSection> sections = SplitIntoSections(after, 64, 16);
  ASSERT_GE(sections.size(), 2u * 5);  // two slots, five squares along 300 m
  ASSERT_TRUE(after.Valid());
  ASSERT_EQ(after.subMeshes.size(), 2u);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    const SubMesh& a = before.subMeshes[slot];
    const SubMesh& b = after.subMeshes[slot];
    // Compared slot by slot, so a triangle that changed its material would show even if none were
    // lost.
    EXPECT_EQ(Triangles(before, a.indexStart, a.indexCount), Triangles(after, b.indexStart, b.indexCount));
  }
  uint32_t next = 0;
  for (const MeshSection& s : sections) {
    // Together with the total checked after the loop, this proves that the sections cover every
    // index once, without gaps or overlaps.
    EXPECT_EQ(s.indexStart, next) << "sections follow each other";
    next += s.indexCount;
    const SubMesh& slot = after.subMeshes[s.slot];
    EXPECT_GE(s.indexStart, slot.indexStart);
    EXPECT_LE(s.indexStart + s.indexCount, slot.indexStart + slot.indexCount);
    // Triangles are not cut, so they may stick out over both edges: each is 300 / 32 = 9.375 m
    // long, which allows 64 + 18.75 = 82.75 m.
    EXPECT_LE(s.bounds.max.z - s.bounds.min.z, 64 + 2 * 300.0f / 32 + 1e-3f) << "one square, give or take a triangle";
    for (uint32_t i = s.indexStart; i < s.indexStart + s.indexCount; ++i) {
      const Vec3& p = after.positions[after.indices[i]];
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, s.bounds.min)) && glm::all(glm::lessThanEqual(p, s.bounds.max)));
    }
  }
  EXPECT_EQ(next, after.indices.size());
}

TEST(MeshSections, APieceStaysWholeInTheSquareItStandsIn) {
  // Boxes 3 m wide standing every 10 m along x, so some straddle a square's edge.
  MeshData m;
  for (float x = 1; x < 300; x += 10) {
    // Recorded before Append, while the index count is still the place where this box's indices
    // will begin.
    m.pieces.push_back({static_cast<uint32_t>(m.indices.size()), Vec3(x, 0, 0)});
    m.Append(primitives::Box({3, 1, 1}), glm::translate(Mat4(1.0f), Vec3(x, 0, 0)));
  }
  const MeshData before = m;
  const std::vector<MeshSection> sections = SplitIntoSections(m, 64, 0);
  // Centres run from x = 1 to 291, and 291 / 64 is 4.5, so squares 0 to 4 are occupied.
  ASSERT_EQ(sections.size(), 5u);
  EXPECT_TRUE(m.pieces.empty() && m.Valid());
  EXPECT_EQ(Triangles(before, 0, static_cast<uint32_t>(before.indices.size())),
            Triangles(m, 0, static_cast<uint32_t>(m.indices.size())));
  for (const MeshSection& s : sections) {
    // The boxes reach z = -0.5, which lies in square -1; the piece's own position at z = 0
    // decides, not its vertices.
    EXPECT_EQ(s.cellZ, 0);
    for (uint32_t i = s.indexStart; i < s.indexStart + s.indexCount; ++i) {
      // The box around a vertex: its centre is on the 10 m grid, 1.5 m either side.
      const float x = m.positions[m.indices[i]].x;
      // The box at 191 crosses the edge at 192: its vertex at 192.5 gives round(19.15) = 19, so
      // centre 191 and square 2, where the vertex alone would give 3.
      const float centre = 1 + 10 * std::round((x - 1) / 10);
      EXPECT_EQ(static_cast<int>(std::floor(centre / 64)), s.cellX) << "a vertex at x = " << x;
    }
  }
}

TEST(MeshSections, SmallOrFewTriangleMeshesStayWhole) {
  // The 100 m strip has triangles enough but is too short, the 300 m one has 4096 triangles
  // against a minimum of 100000, and the box is tiny. Crossing a grid line is not enough to be
  // split: the short strip crosses z = 64.
  for (const auto& [mesh, minTriangles] : {std::pair{Strip(100), size_t{16}}, std::pair{Strip(300), size_t{100000}},
                                           std::pair{primitives::Box({1, 1, 1}), size_t{1}}}) {
    MeshData m = mesh;
    EXPECT_TRUE(SplitIntoSections(m, 64, minTriangles).empty());
    // A mesh that is not split must keep its index order as well.
    EXPECT_EQ(m.indices, mesh.indices);
  }
}

}  // namespace
}  // namespace kv::render
