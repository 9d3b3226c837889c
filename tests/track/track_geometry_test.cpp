// The geometry of built tracks: a closed, upward-facing road; waypoints on
// the road at the right spacing; waypoint walls that leave no hole; scenery
// that keeps off the road; the same seed giving the same scenery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "track_fixture.h"

namespace kvtest {
namespace {

using kelvane::Route;
using kelvane::RouteSample;
using kelvane::TrackLayout;
using kelvane::TrackObjectDef;

const char* const kTracks[] = {"meadow_loop", "test_oval"};

const kelvane::TrackMesh& MeshOf(const TrackLayout& l, const char* name) {
  return l.meshes[static_cast<size_t>(l.Find(name)->mesh)];
}

std::vector<const TrackObjectDef*> Tagged(const TrackLayout& l, const std::string& tag) {
  std::vector<const TrackObjectDef*> out;
  for (const TrackObjectDef& o : l.objects)
    if (o.tag == tag) out.push_back(&o);
  return out;
}

TEST(TrackGeometry, RoadIsAClosedStripFacingUp) {
  for (const char* name : kTracks) {
    SCOPED_TRACE(name);
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    const Route& route = *l.route;
    for (const kelvane::TrackMesh& m : l.meshes) EXPECT_TRUE(m.data.Valid()) << m.name;

    // The collision strip: every edge on the mesh's boundary runs along one side of the road.
    // An open end (first and last cross-sections not joined) would leave an edge across it.
    const kelvane::CollisionMesh& strip = l.colliders[static_cast<size_t>(l.Find("Road")->collider)];
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < strip.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        uint32_t a = strip.indices[t + e], b = strip.indices[t + (e + 1) % 3];
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    int boundary = 0;
    for (const auto& [edge, uses] : edges) {
      if (uses != 1) continue;
      ++boundary;
      EXPECT_EQ(edge.first % 2, edge.second % 2) << "an edge across the road is open at " << edge.first;
    }
    EXPECT_EQ(boundary, static_cast<int>(2 * route.samples().size()));

    // The drawn surface meets itself at sample 0: its outer corners there belong to both the first and last segment.
    const auto& road = MeshOf(l, "Road").data;
    const RouteSample& s0 = route.samples()[0];
    for (float side : {-1.0f, 1.0f}) {
      const kv::Vec3 corner = s0.position + s0.right * (side * (s0.halfWidth + ReadTrack(name).shoulder));
      int hits = 0;
      for (const kv::Vec3& p : road.positions) hits += glm::length(p - corner) < 1e-3f;
      EXPECT_GE(hits, 2) << "side " << side;
    }
    // Every face of the road looks up (a flipped winding would be culled away).
    for (size_t i = 0; i < road.normals.size(); i += 4) ASSERT_GT(road.normals[i].y, 0.8f) << "vertex " << i;
  }
}

TEST(TrackGeometry, WaypointsLieOnTheRoadAtTheirSpacing) {
  for (const char* name : kTracks) {
    SCOPED_TRACE(name);
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    const Route& route = *l.route;
    const kelvane::TrackData data = ReadTrack(name);
    const int parent = l.IndexOf("WayPoints");
    std::vector<const TrackObjectDef*> wps;
    for (const TrackObjectDef& o : l.objects)
      if (o.parent == parent) wps.push_back(&o);
    ASSERT_GE(wps.size(), 4u);
    EXPECT_EQ(wps[0]->name, "WP000");
    EXPECT_LT(glm::length(wps[0]->position - route.Point(data.start, 0)), 0.01f) << "the first is on the start line";
    const kelvane::RouteIndex index(route);
    for (size_t i = 0; i < wps.size(); ++i) {
      const TrackObjectDef& wp = *wps[i];
      const kelvane::RouteIndex::Hit hit = index.Nearest(wp.position.x, wp.position.z, 5);
      ASSERT_TRUE(hit.found) << wp.name;
      EXPECT_LT(hit.distance, 0.05f) << wp.name;
      EXPECT_NEAR(wp.position.y, hit.height, 0.05f) << wp.name;
      const kv::Vec3 forward = wp.rotation * kv::math::kForward;
      EXPECT_GT(glm::dot(forward, route.At(hit.along).forward), 0.99f) << wp.name << " turned along the route";
      const kv::Vec3 next = wps[(i + 1) % wps.size()]->position;
      EXPECT_NEAR(glm::length(next - wp.position), data.waypointSpacing, 0.15f * data.waypointSpacing) << wp.name;
    }
  }
}

TEST(TrackGeometry, WaypointWallsCoverTheWholeRoad) {
  for (const char* name : kTracks) {
    SCOPED_TRACE(name);
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    const Route& route = *l.route;
    const auto walls = Tagged(l, "WayPointWall");
    size_t waypoints = 0;
    for (const TrackObjectDef& o : l.objects) waypoints += o.parent == l.IndexOf("WayPoints");
    ASSERT_EQ(walls.size(), waypoints) << "one wall per waypoint";
    for (const TrackObjectDef* w : walls) ASSERT_TRUE(w->box && w->trigger) << w->name;
    int holes = 0;
    for (float d = 0; d < route.length() && holes < 5; d += 0.5f) {
      const RouteSample s = route.At(d);
      for (float f = -1.0f; f <= 1.0001f; f += 0.25f)
        for (float h : {0.3f, 2.5f}) {
          const kv::Vec3 p = route.Point(d, f * s.halfWidth, h);
          bool inside = false;
          for (const TrackObjectDef* w : walls)
            if (glm::length(w->position - p) < 30.0f && InsideBox(l, *w, p)) {
              inside = true;
              break;
            }
          if (!inside) ADD_FAILURE() << "no waypoint wall at " << d << " m, " << f * s.halfWidth << " m across", ++holes;
        }
    }
  }
}

TEST(TrackGeometry, SceneryKeepsOffTheRoad) {
  for (const char* name : kTracks) {
    SCOPED_TRACE(name);
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    ASSERT_GT(l.scenery.size(), 200u);
    int stands = 0;
    for (const kelvane::SceneryItem& item : l.scenery) {
      stands += item.kind == kelvane::SceneryKind::kStand;
      for (const RouteSample& s : l.route->samples()) {
        const float gap = glm::length(kv::Vec3(item.position.x - s.position.x, 0, item.position.z - s.position.z));
        ASSERT_GE(gap - item.radius, s.halfWidth + l.clearBeyondEdge - 0.05f)
            << "a prop at " << item.position.x << ", " << item.position.z << " is " << gap << " m from the road at "
            << s.distance << " m";
      }
    }
    EXPECT_GT(stands, 0) << "grandstands at the start";
  }
}

// The meadow loop's jump-only pickups lie just past its hurdles, where the
// jump button's jump keeps the bike on the road: their volumes must reach
// down to the bike, and the air clocks hang clear of the race camera (some
// 2.5 m up) so that a missed one is not flown through.
TEST(TrackGeometry, HurdleJumpPickupsMeetTheBikeAndClearTheCamera) {
  const TrackLayout& l = LayoutOf("meadow_loop");
  ASSERT_TRUE(l.route) << l.error;
  int pickups = 0;
  for (const char* tag : {"SpeedJump", "TimeJump"})
    for (const TrackObjectDef* o : Tagged(l, tag)) {
      ++pickups;
      const TrackObjectDef& parent = l.objects[static_cast<size_t>(o->parent)];
      const kv::Vec3 at = parent.position + parent.rotation * o->position;
      const kv::Vec3 up = parent.rotation * o->rotation * kv::Vec3(0, 1, 0);
      EXPECT_TRUE(InsideBox(l, *o, at + up * 0.8f)) << o->name << ": the bike's contact box";
      if (std::string(tag) != "TimeJump") continue;
      const int index = static_cast<int>(o - l.objects.data());
      for (const TrackObjectDef& v : l.objects) {
        if (v.parent != index || v.mesh < 0) continue;
        float lowest = 1e9f;
        for (const kv::Vec3& p : l.meshes[static_cast<size_t>(v.mesh)].data.positions)
          lowest = std::min(lowest, v.position.y + p.y);
        EXPECT_GT(lowest, 2.9f) << o->name << ": the clock's lowest point";
      }
    }
  EXPECT_EQ(pickups, 2);
}

TEST(TrackGeometry, WithoutVisualsTheSameTrackStandsInBoxesOfTheSameBounds) {
  const TrackLayout& full = LayoutOf("meadow_loop");
  ASSERT_TRUE(full.route) << full.error;
  const TrackLayout bare = kelvane::BuildTrackLayout(ReadTrack("meadow_loop"), {.visuals = false});
  ASSERT_EQ(bare.objects.size(), full.objects.size());
  for (size_t i = 0; i < full.objects.size(); ++i) {
    EXPECT_EQ(bare.objects[i].name, full.objects[i].name);
    EXPECT_EQ(bare.objects[i].collider >= 0, full.objects[i].collider >= 0) << full.objects[i].name;
  }
  ASSERT_EQ(bare.colliders.size(), full.colliders.size());
  for (size_t i = 0; i < full.colliders.size(); ++i) EXPECT_EQ(bare.colliders[i].indices, full.colliders[i].indices);
  ASSERT_EQ(bare.scenery.size(), full.scenery.size());
  ASSERT_EQ(bare.meshes.size(), full.meshes.size());
  size_t fullTriangles = 0, bareTriangles = 0;
  for (size_t i = 0; i < full.meshes.size(); ++i) {
    const kv::render::Aabb a = full.meshes[i].data.Bounds(), b = bare.meshes[i].data.Bounds();
    // The stand-ins reach as far as the pieces' boxes: never short, a little past.
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(b.min[c], a.min[c] + 1e-3f) << full.meshes[i].name;
      EXPECT_GE(b.max[c], a.max[c] - 1e-3f) << full.meshes[i].name;
      EXPECT_LE(a.min[c] - b.min[c] + b.max[c] - a.max[c], 4.0f) << full.meshes[i].name;
    }
    fullTriangles += full.meshes[i].data.TriangleCount();
    bareTriangles += bare.meshes[i].data.TriangleCount();
  }
  EXPECT_LT(bareTriangles, fullTriangles / 3);
}

TEST(TrackGeometry, TheSameSeedGivesTheSameScenery) {
  kelvane::TrackData data = ReadTrack("test_oval");
  const TrackLayout a = kelvane::BuildTrackLayout(data);
  const TrackLayout b = kelvane::BuildTrackLayout(data);
  ASSERT_EQ(a.scenery.size(), b.scenery.size());
  for (size_t i = 0; i < a.scenery.size(); ++i) ASSERT_EQ(a.scenery[i].position, b.scenery[i].position) << i;
  ASSERT_EQ(a.meshes.size(), b.meshes.size());
  for (size_t i = 0; i < a.meshes.size(); ++i) ASSERT_EQ(a.meshes[i].data.positions, b.meshes[i].data.positions) << a.meshes[i].name;

  data.seed += 1;
  const TrackLayout c = kelvane::BuildTrackLayout(data);
  size_t same = 0;
  for (size_t i = 0; i < std::min(a.scenery.size(), c.scenery.size()); ++i) same += a.scenery[i].position == c.scenery[i].position;
  EXPECT_LT(same, a.scenery.size() / 4) << "another seed grows other scenery";
}

// Every theme's props: each level of detail holds the same pieces, standing
// where the nearer level's do, in fewer triangles, never reaching past the
// nearer level's bounds, taking over farther out than the one before.
TEST(TrackGeometry, LevelsOfDetailKeepThePiecesInFewerTriangles) {
  for (const char* name : {"meadow_loop", "cliff_road", "canyon_run", "alpine_pass"}) {
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    int chains = 0;
    for (const kelvane::TrackMesh& m : l.meshes) {
      if (m.lods.empty()) continue;
      ++chains;
      const kv::render::MeshData* nearer = &m.data;
      float from = 0;
      for (size_t k = 0; k < m.lods.size(); ++k) {
        const kv::render::MeshData& level = m.lods[k].mesh;
        const std::string what = std::string(name) + " " + m.name + " level " + std::to_string(k + 1);
        EXPECT_TRUE(level.Valid()) << what;
        EXPECT_GT(m.lods[k].from, from) << what;
        EXPECT_LT(level.TriangleCount(), nearer->TriangleCount()) << what;
        ASSERT_EQ(level.pieces.size(), m.data.pieces.size()) << what;
        for (size_t p = 0; p < level.pieces.size(); ++p)
          ASSERT_EQ(level.pieces[p].anchor, m.data.pieces[p].anchor) << what << " piece " << p;
        const kv::render::Aabb a = nearer->Bounds(), b = level.Bounds();
        for (int c = 0; c < 3; ++c) {
          EXPECT_GE(b.min[c], a.min[c] - 1.0f) << what;
          EXPECT_LE(b.max[c], a.max[c] + 1.0f) << what;
        }
        nearer = &level;
        from = m.lods[k].from;
      }
    }
    EXPECT_GT(chains, 3) << name;
  }
}

// The closest point of triangle (a, b, c) to p.
kv::Vec3 ClosestOnTriangle(const kv::Vec3& p, const kv::Vec3& a, const kv::Vec3& b, const kv::Vec3& c) {
  const kv::Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const kv::Vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const kv::Vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Every triangle of `from`'s piece has its middle on a triangle of the same
// colour in `onto`'s piece of the same number, within `tolerance` metres.
void ExpectCoveredAlike(const kv::render::MeshData& from, const kv::render::MeshData& onto, float tolerance,
                        const std::string& what) {
  ASSERT_EQ(from.pieces.size(), onto.pieces.size()) << what;
  auto run = [](const kv::render::MeshData& m, size_t p) {
    const size_t end = p + 1 < m.pieces.size() ? m.pieces[p + 1].indexStart : m.indices.size();
    return std::pair<size_t, size_t>{m.pieces[p].indexStart, end};
  };
  int faults = 0;
  for (size_t p = 0; p < from.pieces.size() && faults < 5; ++p) {
    const auto [fromBegin, fromEnd] = run(from, p);
    const auto [ontoBegin, ontoEnd] = run(onto, p);
    for (size_t t = fromBegin; t < fromEnd && faults < 5; t += 3) {
      const kv::Vec3 middle = (from.positions[from.indices[t]] + from.positions[from.indices[t + 1]] +
                               from.positions[from.indices[t + 2]]) / 3.0f;
      bool found = false;
      for (size_t u = ontoBegin; u < ontoEnd && !found; u += 3) {
        const kv::Vec3 q = ClosestOnTriangle(middle, onto.positions[onto.indices[u]], onto.positions[onto.indices[u + 1]],
                                             onto.positions[onto.indices[u + 2]]);
        found = glm::length(q - middle) <= tolerance && onto.colors[onto.indices[u]] == from.colors[from.indices[t]];
      }
      if (!found) {
        ++faults;
        ADD_FAILURE() << what << ": piece " << p << ", the face at (" << middle.x << ", " << middle.y << ", "
                      << middle.z << ") has no face of its colour within " << tolerance << " m";
      }
    }
  }
}

TEST(TrackGeometry, TheFarRoadAndWallsAreTheSameSurfaceInFewerFaces) {
  for (const char* name : {"meadow_loop", "cliff_road"}) {
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    for (const char* mesh : {"Road", "SideWalls"}) {
      const kelvane::TrackMesh& m = MeshOf(l, mesh);
      const std::string what = std::string(name) + " " + mesh;
      ASSERT_EQ(m.lods.size(), 1u) << what;
      const kv::render::MeshData& far = m.lods[0].mesh;
      EXPECT_LT(far.TriangleCount(), m.data.TriangleCount() * 6 / 10) << what;
      // Both ways: no stretch, band, dash or block lost, none added. The far
      // faces leave out only samples within 3 cm of them and fold by 1.5 cm at most.
      ExpectCoveredAlike(m.data, far, 0.05f, what + ", near onto far");
      ExpectCoveredAlike(far, m.data, 0.05f, what + ", far onto near");
    }
  }
}

// The trees, bushes and rocks farthest out are impostor cards, one set a
// prop, showing the pictures of the track's own models; stands and fences
// have no such level, and a track built to be drawn by nobody paints none.
TEST(TrackGeometry, FarthestTreesAndRocksAreImpostorCards) {
  for (const char* name : {"meadow_loop", "cliff_road"}) {
    const TrackLayout& l = LayoutOf(name);
    ASSERT_TRUE(l.route) << l.error;
    ASSERT_TRUE(l.impostors) << name;
    EXPECT_EQ(l.impostors->ModelCount(), 6) << name << ": four trees, a bush and a rock";
    int cards = 0;
    for (const kelvane::TrackMesh& m : l.meshes) {
      const bool trees = m.name.rfind("Trees_", 0) == 0 || m.name.rfind("Rocks_", 0) == 0;
      for (size_t k = 0; k < m.lods.size(); ++k) {
        const bool last = k + 1 == m.lods.size();
        EXPECT_EQ(m.lods[k].impostor, trees && last) << name << " " << m.name << " level " << k + 1;
        if (!m.lods[k].impostor) continue;
        ++cards;
        EXPECT_EQ(m.lods[k].mesh.VertexCount(), m.lods[k].mesh.pieces.size() * kv::render::ImpostorAtlas::kVertices)
            << name << " " << m.name;
      }
    }
    EXPECT_GT(cards, 3) << name;
  }
  EXPECT_FALSE(kelvane::BuildTrackLayout(ReadTrack("meadow_loop"), {.visuals = false}).impostors);
}

TEST(TrackGeometry, ManyPropsMergeIntoFewMeshes) {
  const TrackLayout& l = LayoutOf("meadow_loop");
  ASSERT_TRUE(l.route) << l.error;
  size_t chunks = 0;
  for (const TrackObjectDef& o : l.objects) chunks += o.parent == l.IndexOf("Scenery");
  EXPECT_GT(l.scenery.size(), 1000u);
  EXPECT_LT(chunks, l.scenery.size() / 40) << chunks << " meshes for " << l.scenery.size() << " props";
}

}  // namespace
}  // namespace kvtest
