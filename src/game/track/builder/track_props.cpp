/*
 * Builds the low-poly meshes of things on or over the road, working out each part's size from the
 * few measures the caller gives. The ramp samples the route piece by piece, so it bends with the
 * road, and it is the one builder here that also fills a collider. The others know nothing of the
 * route and leave the placing to the caller. Nothing is kept between calls.
 */
#include "game/track/builder/track_props.h"

#include <algorithm>
#include <cmath>

#include "game/art/palette.h"

namespace kelvane {

namespace pal = kelvane::palette;
using kv::Color;
using kv::Vec3;
using kv::render::MeshData;

RampMeshes BuildRamp(const Route& route, const kelvane::TrackRamp& ramp) {
  RampMeshes out;
  out.origin = route.Point(ramp.at, 0);
  // Without a width of its own the ramp takes the road's, less half a metre on each side: a road
  // halfWidth of 4 gives 0.5 * (8 - 1) = 3.5.
  const float halfWidth = 0.5f * (ramp.width > 0 ? ramp.width : 2 * route.At(ramp.at).halfWidth - 1);
  // Rounding up keeps each step at half a metre or less, so a 6 m ramp gets 12; a very short one
  // still gets 4.
  const int steps = std::max(4, static_cast<int>(std::ceil(ramp.length / 0.5f)));
  MeshBuilder b(out.mesh);
  b.Reserve(static_cast<size_t>(steps) * 16 + 8);
  auto top = [&](int i, float side) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    return route.Point(ramp.at + ramp.length * t, side * halfWidth, 0.04f + ramp.height * t) - out.origin;
  };
  // The sides reach 0.1 below the road so that no gap shows under them.
  auto foot = [&](int i, float side) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    return route.Point(ramp.at + ramp.length * t, side * halfWidth, -0.1f) - out.origin;
  };
  for (int i = 0; i < steps; ++i) {
    // Sampled at the middle of the step, so one up and one right vector can stand for the whole
    // piece.
    const RouteSample s = route.At(ramp.at + ramp.length * (static_cast<float>(i) + 0.5f) / static_cast<float>(steps));
    // Integer division makes each stripe two steps long: steps 0 and 1 are yellow, 2 and 3
    // charcoal.
    const Color stripe = (i / 2) % 2 ? pal::kCharcoal : pal::kYellow;
    b.QuadFacing(top(i, -1), top(i + 1, -1), top(i + 1, 1), top(i, 1), s.up, stripe);
    b.QuadFacing(foot(i, -1), top(i, -1), top(i + 1, -1), foot(i + 1, -1), -s.right, pal::kOrange);
    b.QuadFacing(foot(i, 1), top(i, 1), top(i + 1, 1), foot(i + 1, 1), s.right, pal::kOrange);
    // The collider repeats the three drawn quads corner for corner. Change both together, or the
    // solid shape no longer matches the visible one.
    out.collider.Quad(top(i, -1), top(i + 1, -1), top(i + 1, 1), top(i, 1));
    out.collider.Quad(foot(i, -1), top(i, -1), top(i + 1, -1), foot(i + 1, -1));
    out.collider.Quad(foot(i, 1), top(i, 1), top(i + 1, 1), foot(i + 1, 1));
  }
  // At i = steps the ramp is at full height, so the wedge needs a closing face there, turned along
  // the route.
  const RouteSample lip = route.At(ramp.at + ramp.length);
  b.QuadFacing(foot(steps, -1), top(steps, -1), top(steps, 1), foot(steps, 1), lip.forward, Shade(pal::kOrange, 0.8f));
  out.collider.Quad(foot(steps, -1), top(steps, -1), top(steps, 1), foot(steps, 1));
  return out;
}

MeshData BannerMesh(float span, const TrackTheme& theme) {
  MeshData out;
  MeshBuilder b(out);
  const Vec3 r = kv::math::kRight, u = kv::math::kUp, f = kv::math::kForward;
  const float half = 0.5f * span, postH = 7.6f;
  for (float side : {-1.0f, 1.0f}) {
    // Sizes are half extents: the post is centred at 3.3 and reaches 3.8 each way, from 0.5 below
    // the road to 7.1, inside the beam that spans 7.0 to 7.6.
    b.Box({side * half, postH * 0.5f - 0.5f, 0}, r, u, f, {0.35f, postH * 0.5f, 0.35f}, pal::kRed);
    b.Box({side * half, 0.2f, 0}, r, u, f, {0.6f, 0.7f, 0.6f}, pal::kCharcoal);
    for (float y : {2.0f, 4.0f}) b.Box({side * half, y, 0}, r, u, f, {0.38f, 0.25f, 0.38f}, pal::kLaneWhite);
  }
  b.Box({0, postH - 0.3f, 0}, r, u, f, {half + 0.35f, 0.3f, 0.3f}, pal::kCharcoal);
  // The banner: a charcoal board with white squares on both faces.
  const float top = postH - 0.6f, bottom = top - 1.6f, depth = 0.1f, square = 0.8f;
  const float width = span - 1.2f;
  b.Box({0, 0.5f * (top + bottom), 0}, r, u, f, {0.5f * width, 0.5f * (top - bottom), depth}, pal::kCharcoal);
  // The squares are stretched to fill the board exactly: a span of 10.4 leaves 9.2, which gives 11
  // columns of about 0.84 instead of 0.8.
  const int cols = std::max(2, static_cast<int>(width / square));
  const float w = width / static_cast<float>(cols);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < cols; ++col) {
      // Skipped squares let the charcoal board show through as the dark half of the pattern.
      if ((row + col) % 2) continue;
      const float x0 = -0.5f * width + w * static_cast<float>(col), x1 = x0 + w;
      const float y0 = bottom + square * static_cast<float>(row), y1 = y0 + square;
      for (float side : {-1.0f, 1.0f}) {
        // One centimetre in front of the board, so the two surfaces don't flicker through each
        // other.
        const float z = side * (depth + 0.01f);
        b.QuadFacing({x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, f * side, theme.line);
      }
    }
  return out;
}

namespace {
// One chevron in the plane spanned by `across` and `along`, tip towards +along.
void Chevron(MeshBuilder& b, const Vec3& centre, const Vec3& across, const Vec3& along, const Vec3& facing,
             float halfWidth, float rise, float thickness, const Color& c) {
  // Each side is one slanted bar, and both end on the same tip edge, so they meet without a gap.
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 outer = centre + across * (side * halfWidth);
    const Vec3 tip = centre + along * rise;
    b.QuadFacing(outer, tip, tip + along * thickness, outer + along * thickness, facing, c);
  }
}
}  // namespace

MeshData SpeedPadMesh(float width, float length) {
  MeshData out;
  MeshBuilder b(out);
  const Vec3 r = kv::math::kRight, u = kv::math::kUp, f = kv::math::kForward;
  b.Box({0, 0.03f, 0}, r, u, f, {0.5f * width, 0.03f, 0.5f * length}, pal::kBlue);
  const int count = 3;
  for (int i = 0; i < count; ++i) {
    // Centres fall at about -0.35, -0.12 and 0.12 of the length. The last chevron ends 0.34 beyond
    // its centre, at 0.46, just inside the pad's edge at 0.5.
    const float z = -0.5f * length + 0.15f * length + (0.7f * length) * static_cast<float>(i) / count;
    Chevron(b, {0, 0.07f, z}, r, f, u, 0.42f * width, 0.22f * length, 0.12f * length, pal::kYellow);
  }
  return out;
}

MeshData SpeedHoopMesh(float size) {
  MeshData out;
  MeshBuilder b(out);
  const Vec3 r = kv::math::kRight, u = kv::math::kUp, f = kv::math::kForward;
  const float radius = 0.5f * size;
  const int sides = 10;
  for (int i = 0; i < sides; ++i) {
    // The half step puts a flat segment at the very top (i = 2, 90 degrees) and the very bottom (i
    // = 7, 270 degrees).
    const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / sides;
    const Vec3 c(std::cos(a) * radius, std::sin(a) * radius, 0);
    const Vec3 tangent(-std::sin(a), std::cos(a), 0), outward(std::cos(a), std::sin(a), 0);
    // Ten segments meet at a half length of radius * tan(18 degrees), about 0.325; 0.33 overlaps
    // them slightly. Changing sides means changing this factor too.
    b.Box(c, tangent, outward, f, {radius * 0.33f, 0.16f, 0.16f}, pal::kOrange);
  }
  Chevron(b, {0, -0.25f * size, -0.05f}, r, u, -f, 0.3f * size, 0.3f * size, 0.15f * size, pal::kYellow);
  Chevron(b, {0, -0.25f * size, 0.05f}, r, u, f, 0.3f * size, 0.3f * size, 0.15f * size, pal::kYellow);
  return out;
}

MeshData ClockMesh(float radius) {
  const kv::Mat4 faceOn = Pose(Vec3(0), Vec3(90, 0, 0));  // the cylinder's axis along z
  // The white face is narrower but thicker than the yellow body, so it stands out on both sides
  // and leaves a yellow rim.
  MeshData out = piece::Merge({
      {piece::Cylinder(radius, 0.25f, 14, pal::kYellow), faceOn},
      {piece::Cylinder(radius * 0.8f, 0.32f, 14, pal::kLaneWhite), faceOn},
  });
  MeshBuilder b(out);
  const Vec3 r = kv::math::kRight, u = kv::math::kUp, f = kv::math::kForward;
  // The hands are sunk partly into each face, and both start slightly behind the centre so that
  // they cross there.
  for (float z : {-0.17f, 0.17f}) {
    b.Box({0, radius * 0.28f, z}, r, u, f, {0.05f, radius * 0.3f, 0.02f}, pal::kCharcoal);
    b.Box({radius * 0.2f, 0, z}, r, u, f, {radius * 0.22f, 0.05f, 0.02f}, pal::kCharcoal);
  }
  return out;
}

MeshData HurdleMesh(float width) {
  MeshData out;
  MeshBuilder b(out);
  const Vec3 r = kv::math::kRight, u = kv::math::kUp, f = kv::math::kForward;
  const float half = 0.5f * width;
  for (float side : {-1.0f, 1.0f}) b.Box({side * half, 0.3f, 0}, r, u, f, {0.1f, 0.3f, 0.25f}, pal::kCharcoal);
  // Pieces are about a metre long and fill the width exactly: 5.5 m gives 5 pieces of 1.1 m.
  const int pieces = std::max(2, static_cast<int>(width));
  const float w = width / static_cast<float>(pieces);
  for (int i = 0; i < pieces; ++i) {
    const float x = -half + w * (static_cast<float>(i) + 0.5f);
    b.Box({x, 0.45f, 0}, r, u, f, {0.5f * w, 0.1f, 0.1f}, i % 2 ? pal::kLaneWhite : pal::kRed);
  }
  return out;
}

MeshData PylonPairMesh(float span, const Color& color) {
  MeshData out;
  MeshBuilder b(out);
  const MeshData cone = piece::Cone(0.35f, 0.9f, 8, color);
  // Wider than the cone is at the band's height (about 0.16), so the band isn't hidden inside it.
  const MeshData band = piece::Cylinder(0.25f, 0.14f, 8, pal::kLaneWhite);
  for (float side : {-1.0f, 1.0f}) {
    b.Add(cone, Pose({side * 0.5f * span, 0.45f, 0}));
    b.Add(band, Pose({side * 0.5f * span, 0.5f, 0}));
  }
  return out;
}

}  // namespace kelvane
