#include "game/track/builder/road_mesh.h"

#include <algorithm>
#include <cmath>

#include "game/art/palette.h"

namespace kelvane {
namespace {

using kv::Color;
using kv::Vec3;

Vec3 Edge(const RouteSample& s, float lateral, float height = 0) {
  return s.position + s.right * lateral + s.up * height;
}

// Which samples sit in a corner tight enough for kerbs (widened a little so kerbs run into and out of it).
std::vector<bool> KerbMask(const Route& route, float kerbRadius) {
  const auto& s = route.samples();
  const size_t m = s.size();
  std::vector<bool> tight(m), mask(m);
  for (size_t k = 0; k < m; ++k) tight[k] = std::abs(s[k].curvature) * kerbRadius > 1;
  const int reach = std::max(1, static_cast<int>(std::lround(6.0f / route.spacing())));
  for (size_t k = 0; k < m; ++k)
    for (int j = -reach; j <= reach && !mask[k]; ++j)
      mask[k] = tight[static_cast<size_t>((static_cast<int>(k) + j + static_cast<int>(m)) % static_cast<int>(m))];
  return mask;
}

// Lateral borders of the painted bands at a sample, left to right, metres from the centre line.
struct Bands {
  float outerL, edgeL;    // shoulder's outer edge, asphalt edge (left)
  float lineL0, lineL1;   // left edge line
  float lineR1, lineR0;   // right edge line
  float edgeR, outerR;    // asphalt edge, shoulder's outer edge (right)
};
Bands BandsAt(const RouteSample& s, float shoulder, const RoadStyle& st) {
  const float hw = s.halfWidth;
  return {-hw - shoulder, -hw, -hw + st.edgeLineInset, -hw + st.edgeLineInset + st.edgeLineWidth,
          hw - st.edgeLineInset - st.edgeLineWidth, hw - st.edgeLineInset, hw, hw + shoulder};
}

void BuildSurface(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme, const RoadStyle& st,
                  RoadMeshes& out) {
  const auto& s = route.samples();
  const size_t m = s.size();
  const float ds = route.spacing();
  if (st.visuals) {
  const std::vector<bool> kerbs = KerbMask(route, st.kerbRadius);
  MeshBuilder b(out.road);
  b.Reserve(m * 40);

  std::vector<float> lines = {data.start};
  if (std::abs(route.Wrap(data.finish) - route.Wrap(data.start)) > ds) lines.push_back(data.finish);
  const float chequerHalf = 0.5f * static_cast<float>(st.chequerRows) * ds;

  for (size_t k = 0; k < m; ++k) {
    const RouteSample& a = s[k];
    const RouteSample& c = s[(k + 1) % m];
    const Bands ba = BandsAt(a, data.shoulder, st), bc = BandsAt(c, data.shoulder, st);
    const float mid = a.distance + 0.5f * ds;
    auto band = [&](float la, float lc, float ra, float rc, const Color& col) {
      b.Quad(Edge(a, la), Edge(c, lc), Edge(c, rc), Edge(a, ra), col);
    };

    // Shoulders: kerb stripes in corners, verge elsewhere.
    const bool kerb = kerbs[k];
    const Color shoulder = kerb ? (k % 2 ? theme.kerbA : theme.kerbB) : theme.verge;
    band(ba.outerL, bc.outerL, ba.edgeL, bc.edgeL, shoulder);
    band(ba.edgeR, bc.edgeR, ba.outerR, bc.outerR, shoulder);

    // A start or finish line: squares across the whole asphalt.
    int chequerRow = -1;
    for (float line : lines)
      if (InStretch(mid, route.Wrap(line - chequerHalf), route.Wrap(line + chequerHalf)))
        chequerRow = static_cast<int>(std::floor(route.Wrap(mid - line + chequerHalf) / ds));
    if (chequerRow >= 0) {
      const int cols = st.chequerColumns;
      for (int col = 0; col < cols; ++col) {
        const float f0 = static_cast<float>(col) / static_cast<float>(cols);
        const float f1 = static_cast<float>(col + 1) / static_cast<float>(cols);
        const Color colour = (col + chequerRow) % 2 ? palette::kCharcoal : theme.line;
        band(ba.edgeL + (ba.edgeR - ba.edgeL) * f0, bc.edgeL + (bc.edgeR - bc.edgeL) * f0,
             ba.edgeL + (ba.edgeR - ba.edgeL) * f1, bc.edgeL + (bc.edgeR - bc.edgeL) * f1, colour);
      }
      continue;
    }

    band(ba.edgeL, bc.edgeL, ba.lineL0, bc.lineL0, theme.road);
    band(ba.lineL0, bc.lineL0, ba.lineL1, bc.lineL1, theme.line);
    band(ba.lineR0, bc.lineR0, ba.edgeR, bc.edgeR, theme.road);
    band(ba.lineR1, bc.lineR1, ba.lineR0, bc.lineR0, theme.line);
    const bool dash = std::fmod(mid, st.dashPeriod) < st.dashLength;
    const Color asphalt = std::fmod(mid, 2 * st.dashPeriod) < st.dashPeriod ? theme.road : theme.roadAlt;
    if (dash) {
      const float h = 0.5f * st.centreLineWidth;
      band(ba.lineL1, bc.lineL1, -h, -h, asphalt);
      band(-h, -h, h, h, theme.line);
      band(h, h, ba.lineR1, bc.lineR1, asphalt);
    } else {
      band(ba.lineL1, bc.lineL1, ba.lineR1, bc.lineR1, asphalt);
    }
  }

  // Grid slots: a painted bracket in front of and beside each starting place.
  for (const RouteSample& slot : StartGridSlots(route, data.start)) {
    const float lift = 0.015f, half = 1.0f, bar = 0.22f, side = 0.14f, back = 1.7f, front = 1.2f;
    auto at = [&](float along, float across) {
      return slot.position + slot.forward * along + slot.right * across + slot.up * lift;
    };
    b.Quad(at(front, -half), at(front + bar, -half), at(front + bar, half), at(front, half), theme.line);
    for (float x : {-half, half - side})
      b.Quad(at(front - back, x), at(front, x), at(front, x + side), at(front - back, x + side), theme.line);
  }
  }

  // Collision: one flat strip across road and shoulders, the loop closed onto sample 0.
  CollisionMesh& col = out.roadCollider;
  col.positions.reserve(2 * m);
  for (const RouteSample& r : s) {
    col.positions.push_back(Edge(r, -r.halfWidth - data.shoulder));
    col.positions.push_back(Edge(r, r.halfWidth + data.shoulder));
  }
  col.indices.reserve(6 * m);
  for (size_t k = 0; k < m; ++k) {
    const auto l0 = static_cast<uint32_t>(2 * k), r0 = l0 + 1;
    const auto l1 = static_cast<uint32_t>(2 * ((k + 1) % m)), r1 = l1 + 1;
    col.indices.insert(col.indices.end(), {l0, l1, r1, l0, r1, r0});
  }
}

bool WallGap(const kelvane::TrackData& data, float d, int side) {
  for (const kelvane::TrackWallGap& g : data.wallGaps)
    if ((side < 0 ? g.left : g.right) && InStretch(d, g.from, g.to)) return true;
  return false;
}

void BuildWalls(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme, const RoadStyle& st,
                RoadMeshes& out) {
  const auto& s = route.samples();
  const size_t m = s.size();
  const float ds = route.spacing();
  MeshBuilder b(out.walls);
  if (st.visuals) b.Reserve(m * 40);
  const Vec3 up = kv::math::kUp;

  struct Section {
    Vec3 innerBottom, innerTop, outerTop, outerBottom;
  };
  auto section = [&](const RouteSample& r, int side) {
    const float lateral = static_cast<float>(side) * (r.halfWidth + data.shoulder);
    const Vec3 foot = Edge(r, lateral);
    Vec3 flat = Vec3(r.right.x, 0, r.right.z);
    flat = glm::normalize(flat) * static_cast<float>(side);
    Section sec;
    sec.innerTop = foot + up * st.wallHeight;
    sec.innerBottom = foot - up * st.wallFooting;
    sec.outerTop = sec.innerTop + flat * st.wallThickness;
    sec.outerBottom = sec.innerBottom + flat * st.wallThickness;
    return sec;
  };

  for (int side : {-1, 1}) {
    for (size_t k = 0; k < m; ++k) {
      const RouteSample& a = s[k];
      const RouteSample& c = s[(k + 1) % m];
      const float mid = a.distance + 0.5f * ds;
      if (WallGap(data, mid, side)) continue;
      const Section p = section(a, side), q = section(c, side);
      const Vec3 inward = -a.right * static_cast<float>(side);
      const int block = static_cast<int>(std::floor(mid / st.wallBlock));
      const Color face = block % 2 ? theme.wallA : theme.wallB;
      if (st.visuals) {
        b.QuadFacing(p.innerBottom, p.innerTop, q.innerTop, q.innerBottom, inward, face);
        b.QuadFacing(p.innerTop, p.outerTop, q.outerTop, q.innerTop, up, theme.wallTop);
        b.QuadFacing(p.outerBottom, p.outerTop, q.outerTop, q.outerBottom, -inward, Shade(face, 0.85f));
      }
      out.wallCollider.Quad(p.innerBottom, p.innerTop, q.innerTop, q.innerBottom);
      out.wallCollider.Quad(p.innerTop, p.outerTop, q.outerTop, q.innerTop);
      out.wallCollider.Quad(p.outerBottom, p.outerTop, q.outerTop, q.outerBottom);
      // Close the wall's ends beside a gap.
      const float before = route.Wrap(a.distance - 0.5f * ds), after = route.Wrap(c.distance + 0.5f * ds);
      if (st.visuals && WallGap(data, before, side))
        b.QuadFacing(p.innerBottom, p.innerTop, p.outerTop, p.outerBottom, -a.forward, face);
      if (st.visuals && WallGap(data, after, side))
        b.QuadFacing(q.innerBottom, q.innerTop, q.outerTop, q.outerBottom, c.forward, face);
    }
  }
}

}  // namespace

std::vector<RouteSample> StartGridSlots(const Route& route, float start) {
  struct Slot {
    float back, across;  // metres behind the line; share of the half width, to the right
  };
  const Slot slots[] = {{5, 0}, {5, -0.5f}, {5, 0.5f}, {11, -0.25f}, {11, 0.25f}};
  std::vector<RouteSample> out;
  for (const Slot& slot : slots) {
    RouteSample s = route.At(start - slot.back);
    s.position = route.Point(s.distance, slot.across * s.halfWidth);
    out.push_back(s);
  }
  return out;
}

bool InStretch(float d, float from, float to) {
  if (from <= to) return d >= from && d <= to;
  return d >= from || d <= to;
}

RoadMeshes BuildRoad(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme, const RoadStyle& style) {
  RoadMeshes out;
  BuildSurface(route, data, theme, style, out);
  BuildWalls(route, data, theme, style, out);
  if (!style.visuals) {
    auto standIn = [](const CollisionMesh& collider) {
      kv::render::MeshData points;
      points.positions = collider.positions;
      return points.positions.empty() ? kv::render::MeshData{} : piece::StandIn(points.Bounds());
    };
    out.road = standIn(out.roadCollider);
    out.walls = standIn(out.wallCollider);
  }
  return out;
}

}  // namespace kelvane
