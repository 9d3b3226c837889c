// Procedural primitives. Round shapes are built as (rows x columns) grids
// of smooth vertices, then every triangle is turned to face away from the
// origin (all of them are convex around it), then optionally flattened.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/mesh_data.h"

namespace kv::render::primitives {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

uint32_t AddVertex(MeshData& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Quad from corners seen from the front: bottom-left, top-left, top-right,
// bottom-right (clockwise on screen, our front-face winding).
void AddQuad(MeshData& m, uint32_t bl, uint32_t tl, uint32_t tr, uint32_t br) {
  m.indices.insert(m.indices.end(), {bl, tl, tr, bl, tr, br});
}

// Flips triangles whose normal points towards the origin and drops
// degenerate ones (poles of a sphere).
void OrientOutward(MeshData& m) {
  std::vector<uint32_t> kept;
  kept.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
    const Vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::dot(n, n) < 1e-14f) continue;
    if (glm::dot(n, (pa + pb + pc) / 3.0f) < 0.0f) std::swap(b, c);
    kept.insert(kept.end(), {a, b, c});
  }
  m.indices = std::move(kept);
}

MeshData Finish(MeshData m, const PrimitiveOptions& o) {
  m.SetColor(o.color);
  if (o.flatShaded) m.MakeFlatShaded();
  return m;
}

// Grid of rings: ring r has `segments + 1` vertices (seam duplicated).
// `ring(r, u)` gives position and normal at ring r, angle fraction u.
template <typename RingFn>
void AddRingGrid(MeshData& m, int rings, int segments, RingFn ring) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size());
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      auto [p, n] = ring(r, u);
      AddVertex(m, p, n, Vec2(u, static_cast<float>(r) / std::max(rings - 1, 1)));
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t i0 = base + r * stride + s;
      AddQuad(m, i0, i0 + stride, i0 + stride + 1, i0 + 1);
    }
  }
}

// Flat disc cap at height y facing `ny` (+1 up, -1 down).
void AddCap(MeshData& m, float radius, float y, float ny, int segments) {
  const uint32_t centre = AddVertex(m, Vec3(0, y, 0), Vec3(0, ny, 0), Vec2(0.5f));
  const uint32_t first = static_cast<uint32_t>(m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    const float a = kTau * s / segments;
    const Vec3 p(std::sin(a) * radius, y, std::cos(a) * radius);
    AddVertex(m, p, Vec3(0, ny, 0), Vec2(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)));
  }
  for (int s = 0; s < segments; ++s) {
    m.indices.insert(m.indices.end(), {centre, first + s, first + s + 1});
  }
}

Vec3 Radial(float u) { return Vec3(std::sin(u * kTau), 0.0f, std::cos(u * kTau)); }

}  // namespace

MeshData Box(const Vec3& size, const PrimitiveOptions& o) {
  MeshData m;
  const Vec3 h = size * 0.5f;
  // Per face: outward normal n, and the axes that point right (U) and up (V)
  // for someone looking at the face from outside; cross(U, V) = -n here.
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[6] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    const Vec3 c = f.n * h;
    const Vec3 u = f.u * h;
    const Vec3 v = f.v * h;
    const uint32_t bl = AddVertex(m, c - u - v, f.n, {0, 0});
    const uint32_t tl = AddVertex(m, c - u + v, f.n, {0, 1});
    const uint32_t tr = AddVertex(m, c + u + v, f.n, {1, 1});
    const uint32_t br = AddVertex(m, c + u - v, f.n, {1, 0});
    AddQuad(m, bl, tl, tr, br);
  }
  // Already flat: normals are per face.
  m.SetColor(o.color);
  return m;
}

MeshData Cylinder(float radius, float height, int segments, const PrimitiveOptions& o) {
  segments = std::max(segments, 3);
  MeshData m;
  const float hy = height * 0.5f;
  AddRingGrid(m, 2, segments, [&](int r, float u) {
    const Vec3 n = Radial(u);
    return std::pair{n * radius + Vec3(0, r == 0 ? -hy : hy, 0), n};
  });
  AddCap(m, radius, hy, 1.0f, segments);
  AddCap(m, radius, -hy, -1.0f, segments);
  OrientOutward(m);
  return Finish(std::move(m), o);
}

MeshData Cone(float radius, float height, int segments, const PrimitiveOptions& o) {
  segments = std::max(segments, 3);
  MeshData m;
  const float hy = height * 0.5f;
  const float slope = std::atan2(radius, height);
  AddRingGrid(m, 2, segments, [&](int r, float u) {
    const Vec3 radial = Radial(u);
    const Vec3 n = glm::normalize(radial * std::cos(slope) + Vec3(0, std::sin(slope), 0));
    const Vec3 p = r == 0 ? radial * radius + Vec3(0, -hy, 0) : Vec3(0, hy, 0);
    return std::pair{p, n};
  });
  AddCap(m, radius, -hy, -1.0f, segments);
  OrientOutward(m);
  return Finish(std::move(m), o);
}

MeshData Sphere(float radius, int segments, int rings, const PrimitiveOptions& o) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  MeshData m;
  AddRingGrid(m, rings + 1, segments, [&](int r, float u) {
    const float lat = std::numbers::pi_v<float> * (static_cast<float>(r) / rings - 0.5f);
    const Vec3 n = Radial(u) * std::cos(lat) + Vec3(0, std::sin(lat), 0);
    return std::pair{n * radius, n};
  });
  OrientOutward(m);
  return Finish(std::move(m), o);
}

MeshData Capsule(float radius, float height, int segments, int rings, const PrimitiveOptions& o) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  MeshData m;
  const float half = std::max(height * 0.5f - radius, 0.0f);
  // Rows 0..rings: lower hemisphere up to the equator; rings+1..2*rings+1: upper.
  AddRingGrid(m, 2 * (rings + 1), segments, [&](int r, float u) {
    const bool upper = r > rings;
    const int k = upper ? r - 1 : r;  // both equator rows sit at latitude 0
    const float lat = 0.5f * std::numbers::pi_v<float> * (static_cast<float>(k) / rings - 1.0f);
    const Vec3 n = Radial(u) * std::cos(lat) + Vec3(0, std::sin(lat), 0);
    return std::pair{n * radius + Vec3(0, upper ? half : -half, 0), n};
  });
  OrientOutward(m);
  return Finish(std::move(m), o);
}

MeshData Plane(float width, float depth, int subdivisions, const PrimitiveOptions& o) {
  const int n = std::max(subdivisions, 1);
  MeshData m;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
      AddVertex(m, Vec3((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth), Vec3(0, 1, 0), Vec2(u, v));
    }
  }
  // Seen from above, x is right and z is up the picture.
  const uint32_t stride = static_cast<uint32_t>(n + 1);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const uint32_t bl = j * stride + i;
      AddQuad(m, bl, bl + stride, bl + stride + 1, bl + 1);
    }
  }
  m.SetColor(o.color);
  return m;
}

MeshData Quad(float width, float height, const PrimitiveOptions& o) {
  MeshData m;
  const float hx = width * 0.5f, hy = height * 0.5f;
  const Vec3 n(0, 0, -1);
  const uint32_t bl = AddVertex(m, {-hx, -hy, 0}, n, {0, 0});
  const uint32_t tl = AddVertex(m, {-hx, hy, 0}, n, {0, 1});
  const uint32_t tr = AddVertex(m, {hx, hy, 0}, n, {1, 1});
  const uint32_t br = AddVertex(m, {hx, -hy, 0}, n, {1, 0});
  AddQuad(m, bl, tl, tr, br);
  m.SetColor(o.color);
  return m;
}

}  // namespace kv::render::primitives
