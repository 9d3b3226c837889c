#include "game/track/builder/road_mesh.h"

#include <algorithm>
#include <array>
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

// The samples a coarser level of a strip along the route is drawn between,
// ascending from 0 to m (m: back at sample 0, the loop closed). A step
// spans stretches painted alike (`paint[k]`: of the stretch from sample k to
// k + 1) and at most `longest` of them, and leaves out only samples whose
// outline points lie within `tolerance` metres of the straight line between
// the step's ends and whose faces fold by half that at most: on a straight
// the strip merges, in a bend or a change of banking it keeps its samples.
template <class Paint>
std::vector<size_t> CoarseSteps(const std::vector<Paint>& paint, const std::vector<std::array<Vec3, 3>>& outline,
                                float tolerance, size_t longest) {
  const size_t m = paint.size();
  auto straight = [&](size_t from, size_t to) {
    const std::array<Vec3, 3>&a = outline[from], &c = outline[to % m];
    // A long face over a twisting strip folds along its diagonal: the fold
    // strays from the strip by a quarter of its corners' distance out of plane.
    for (size_t q = 0; q + 1 < a.size(); ++q) {
      const Vec3 n = glm::cross(c[q + 1] - a[q], a[q + 1] - c[q]);
      const float len = glm::length(n);
      if (len > 1e-6f && std::abs(glm::dot(a[q] + c[q + 1] - c[q] - a[q + 1], n / len)) > 2 * tolerance) return false;
    }
    for (size_t t = from + 1; t < to; ++t) {
      const float f = static_cast<float>(t - from) / static_cast<float>(to - from);
      for (size_t q = 0; q < a.size(); ++q)
        if (glm::length(outline[t][q] - glm::mix(a[q], c[q], f)) > tolerance) return false;
    }
    return true;
  };
  std::vector<size_t> steps{0};
  for (size_t from = 0; from < m;) {
    size_t to = from + 1;
    while (to < m && to - from < longest && paint[to] == paint[from] && straight(from, to + 1)) ++to;
    steps.push_back(to);
    from = to;
  }
  return steps;
}

// What a stretch between two samples is painted with: stretches painted
// alike may be drawn as one in the distance.
struct SurfacePaint {
  int kerb = -1;        // the kerb's stripe colour (0 or 1); -1: plain verge
  int chequerRow = -1;  // the row of a start or finish line's squares; -1: none
  bool dash = false;    // the centre line is painted here
  bool alt = false;     // the asphalt's second shade
  bool operator==(const SurfacePaint&) const = default;
};

void PaintStretch(MeshBuilder& b, const RouteSample& a, const RouteSample& c, const Bands& ba, const Bands& bc,
                  const SurfacePaint& paint, const TrackTheme& theme, const RoadStyle& st) {
  auto band = [&](float la, float lc, float ra, float rc, const Color& col) {
    b.Quad(Edge(a, la), Edge(c, lc), Edge(c, rc), Edge(a, ra), col);
  };
  // Shoulders: kerb stripes in corners, verge elsewhere.
  const Color shoulder = paint.kerb < 0 ? theme.verge : (paint.kerb ? theme.kerbA : theme.kerbB);
  band(ba.outerL, bc.outerL, ba.edgeL, bc.edgeL, shoulder);
  band(ba.edgeR, bc.edgeR, ba.outerR, bc.outerR, shoulder);

  // A start or finish line: squares across the whole asphalt.
  if (paint.chequerRow >= 0) {
    const int cols = st.chequerColumns;
    for (int col = 0; col < cols; ++col) {
      const float f0 = static_cast<float>(col) / static_cast<float>(cols);
      const float f1 = static_cast<float>(col + 1) / static_cast<float>(cols);
      const Color colour = (col + paint.chequerRow) % 2 ? palette::kCharcoal : theme.line;
      band(ba.edgeL + (ba.edgeR - ba.edgeL) * f0, bc.edgeL + (bc.edgeR - bc.edgeL) * f0,
           ba.edgeL + (ba.edgeR - ba.edgeL) * f1, bc.edgeL + (bc.edgeR - bc.edgeL) * f1, colour);
    }
    return;
  }

  band(ba.edgeL, bc.edgeL, ba.lineL0, bc.lineL0, theme.road);
  band(ba.lineL0, bc.lineL0, ba.lineL1, bc.lineL1, theme.line);
  band(ba.lineR0, bc.lineR0, ba.edgeR, bc.edgeR, theme.road);
  band(ba.lineR1, bc.lineR1, ba.lineR0, bc.lineR0, theme.line);
  const Color asphalt = paint.alt ? theme.roadAlt : theme.road;
  if (paint.dash) {
    const float h = 0.5f * st.centreLineWidth;
    band(ba.lineL1, bc.lineL1, -h, -h, asphalt);
    band(-h, -h, h, h, theme.line);
    band(h, h, ba.lineR1, bc.lineR1, asphalt);
  } else {
    band(ba.lineL1, bc.lineL1, ba.lineR1, bc.lineR1, asphalt);
  }
}

void BuildSurface(const Route& route, const kelvane::TrackData& data, const TrackTheme& theme, const RoadStyle& st,
                  RoadMeshes& out) {
  const auto& s = route.samples();
  const size_t m = s.size();
  const float ds = route.spacing();
  if (st.visuals) {
    const std::vector<bool> kerbs = KerbMask(route, st.kerbRadius);
    std::vector<float> lines = {data.start};
    if (std::abs(route.Wrap(data.finish) - route.Wrap(data.start)) > ds) lines.push_back(data.finish);
    const float chequerHalf = 0.5f * static_cast<float>(st.chequerRows) * ds;

    std::vector<SurfacePaint> paint(m);
    std::vector<std::array<Vec3, 3>> outline(m);  // the shoulders' outer edges and the centre
    for (size_t k = 0; k < m; ++k) {
      const float mid = s[k].distance + 0.5f * ds;
      SurfacePaint& p = paint[k];
      if (kerbs[k]) p.kerb = static_cast<int>(k % 2);
      for (float line : lines)
        if (InStretch(mid, route.Wrap(line - chequerHalf), route.Wrap(line + chequerHalf)))
          p.chequerRow = static_cast<int>(std::floor(route.Wrap(mid - line + chequerHalf) / ds));
      p.dash = std::fmod(mid, st.dashPeriod) < st.dashLength;
      p.alt = !(std::fmod(mid, 2 * st.dashPeriod) < st.dashPeriod);
      const Bands bands = BandsAt(s[k], data.shoulder, st);
      outline[k] = {Edge(s[k], bands.outerL), s[k].position, Edge(s[k], bands.outerR)};
    }
    // The far level keeps the same stretches as the near one, each stretch
    // one piece: the renderer swaps them square by square, never half of one.
    const std::vector<size_t> steps = CoarseSteps(paint, outline, st.farTolerance, st.farLongestStep);
    MeshBuilder near(out.road), far(out.farRoad);
    near.Reserve(m * 40);
    far.Reserve(steps.size() * 40);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
      const size_t from = steps[i], to = steps[i + 1];
      for (kv::render::MeshData* level : {&out.road, &out.farRoad})
        level->pieces.push_back({static_cast<uint32_t>(level->indices.size()), s[from].position});
      for (size_t k = from; k < to; ++k) {
        const RouteSample &a = s[k], &c = s[(k + 1) % m];
        PaintStretch(near, a, c, BandsAt(a, data.shoulder, st), BandsAt(c, data.shoulder, st), paint[k], theme, st);
      }
      const RouteSample &a = s[from], &c = s[to % m];
      PaintStretch(far, a, c, BandsAt(a, data.shoulder, st), BandsAt(c, data.shoulder, st), paint[from], theme, st);
    }

    // Grid slots: a painted bracket in front of and beside each starting place, the same in both levels.
    const std::vector<RouteSample> grid = StartGridSlots(route, data.start);
    for (kv::render::MeshData* level : {&out.road, &out.farRoad}) {
      level->pieces.push_back({static_cast<uint32_t>(level->indices.size()), grid.front().position});
      MeshBuilder b(*level);
      for (const RouteSample& slot : grid) {
        const float lift = 0.015f, half = 1.0f, bar = 0.22f, side = 0.14f, back = 1.7f, front = 1.2f;
        auto at = [&](float along, float across) {
          return slot.position + slot.forward * along + slot.right * across + slot.up * lift;
        };
        b.Quad(at(front, -half), at(front + bar, -half), at(front + bar, half), at(front, half), theme.line);
        for (float x : {-half, half - side})
          b.Quad(at(front - back, x), at(front, x), at(front, x + side), at(front - back, x + side), theme.line);
      }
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
  if (st.visuals) out.walls.positions.reserve(m * 24), out.farWalls.positions.reserve(m * 12);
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
  // The wall from sample `from` to sample `to` (past the end: wrapped) as one block of faces.
  auto wall = [&](MeshBuilder& b, size_t from, size_t to, int side, const Color& face) {
    const RouteSample &a = s[from], &c = s[to % m];
    const Section p = section(a, side), q = section(c, side);
    const Vec3 inward = -a.right * static_cast<float>(side);
    b.QuadFacing(p.innerBottom, p.innerTop, q.innerTop, q.innerBottom, inward, face);
    b.QuadFacing(p.innerTop, p.outerTop, q.outerTop, q.innerTop, up, theme.wallTop);
    b.QuadFacing(p.outerBottom, p.outerTop, q.outerTop, q.outerBottom, -inward, Shade(face, 0.85f));
    // Close the wall's ends beside a gap.
    const float before = route.Wrap(a.distance - 0.5f * ds), after = route.Wrap(c.distance + 0.5f * ds);
    if (WallGap(data, before, side)) b.QuadFacing(p.innerBottom, p.innerTop, p.outerTop, p.outerBottom, -a.forward, face);
    if (WallGap(data, after, side)) b.QuadFacing(q.innerBottom, q.innerTop, q.outerTop, q.outerBottom, c.forward, face);
  };

  for (int side : {-1, 1}) {
    // Per stretch: -1 in a gap, else which of the two block colours.
    std::vector<int> paint(m);
    std::vector<std::array<Vec3, 3>> outline(m);
    for (size_t k = 0; k < m; ++k) {
      const float mid = s[k].distance + 0.5f * ds;
      paint[k] = WallGap(data, mid, side) ? -1 : static_cast<int>(std::floor(mid / st.wallBlock)) % 2;
      const Section sec = section(s[k], side);
      outline[k] = {sec.innerBottom, sec.innerTop, sec.outerTop};
      if (paint[k] < 0) continue;
      const Section p = sec, q = section(s[(k + 1) % m], side);
      out.wallCollider.Quad(p.innerBottom, p.innerTop, q.innerTop, q.innerBottom);
      out.wallCollider.Quad(p.innerTop, p.outerTop, q.outerTop, q.innerTop);
      out.wallCollider.Quad(p.outerBottom, p.outerTop, q.outerTop, q.outerBottom);
    }
    if (!st.visuals) continue;
    const std::vector<size_t> steps = CoarseSteps(paint, outline, st.farTolerance, st.farLongestStep);
    MeshBuilder near(out.walls), far(out.farWalls);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
      const size_t from = steps[i], to = steps[i + 1];
      if (paint[from] < 0) continue;  // a gap: nothing in either level
      for (kv::render::MeshData* level : {&out.walls, &out.farWalls})
        level->pieces.push_back({static_cast<uint32_t>(level->indices.size()), s[from].position});
      const Color face = paint[from] ? theme.wallA : theme.wallB;
      for (size_t k = from; k < to; ++k) wall(near, k, k + 1, side, face);
      wall(far, from, to, side, face);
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
