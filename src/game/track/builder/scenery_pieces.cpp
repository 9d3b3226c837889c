// The scenery's prototype pieces: a few low-poly shapes per theme, each
// stamped hundreds of times with a pose and a tint.
#include <algorithm>
#include <cmath>

#include "game/track/builder/scenery.h"
#include "game/art/palette.h"

namespace kelvane::scenery_pieces {

namespace pal = kelvane::palette;
using kv::Vec3;
using kv::render::MeshData;

namespace {

// Cylinders are centred on their pose, so a trunk posed at half its height has its foot at y = 0.
// Its top ends inside the crown, which is why it can go without caps: 2.2 m is above the big
// sphere's underside at 3.4 - 1.9 = 1.5 m. Even and odd variants swap the two foliage colours.
MeshData RoundTree(const TrackTheme& t, int variant) {
  // Variants 2, 5, 8 and so on come here. The stretched crown spans 1.65 m to 5.55 m and hides the
  // trunk's top at 2.6 m.
  if (variant % 3 == 2) {
    // A tall, slim one.
    return piece::Merge({
        {piece::Open(piece::Cylinder(0.22f, 2.6f, 5, t.trunk)), Pose({0, 1.3f, 0})},
        {piece::Sphere(1.3f, 6, 4, t.foliage), Pose({0, 3.6f, 0}, Vec3(0), {1, 1.5f, 1})},
    });
  }
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.28f, 2.2f, 5, t.trunk)), Pose({0, 1.1f, 0})},
      {piece::Sphere(1.9f, 6, 4, variant % 2 ? t.foliage : t.foliageAlt), Pose({0, 3.4f, 0})},
      {piece::Sphere(1.2f, 5, 3, variant % 2 ? t.foliageAlt : t.foliage), Pose({0.9f, 4.3f, 0.3f})},
  });
}

// The tiers overlap so that no gap shows between them: they span 1.1 to 3.7 m, 2.55 to 4.85 m and
// 3.95 to 5.85 m. The trunk's open top at 1.4 m is hidden in the lowest one.
MeshData Pine(const TrackTheme& t, bool snowy) {
  const kv::Color tip = snowy ? pal::kSnow : t.foliageAlt;
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.22f, 1.4f, 5, t.trunk)), Pose({0, 0.7f, 0})},
      {piece::Cone(1.9f, 2.6f, 7, t.foliage), Pose({0, 2.4f, 0})},
      {piece::Cone(1.45f, 2.3f, 7, t.foliage), Pose({0, 3.7f, 0})},
      {piece::Cone(0.95f, 1.9f, 7, tip), Pose({0, 4.9f, 0})},
  });
}

// Only the column's height follows the variant; the arms stay where they are. Each arm is a stub
// turned 90 degrees to lie along x, plus an upright. The right stub runs from x = 0.15, inside the
// column, to x = 0.95, inside the upright.
MeshData Cactus(const TrackTheme& t, int variant) {
  const float h = variant % 2 ? 3.6f : 2.8f;
  const kv::Color c = t.foliage;
  // The column's and the right arm's caps end inside another part or the ground.
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.36f, h, 7, c)), Pose({0, 0.5f * h, 0})},
      {piece::Sphere(0.36f, 7, 3, c), Pose({0, h, 0})},
      {piece::Cylinder(0.24f, 0.8f, 6, c), Pose({0.55f, 1.3f, 0}, Vec3(0, 0, 90))},
      {piece::Open(piece::Cylinder(0.24f, 1.2f, 6, c)), Pose({0.9f, 1.9f, 0})},
      {piece::Sphere(0.24f, 6, 3, c), Pose({0.9f, 2.5f, 0})},
      {piece::Cylinder(0.22f, 0.6f, 6, c), Pose({-0.5f, 1.8f, 0}, Vec3(0, 0, 90))},
      {piece::Cylinder(0.22f, 0.9f, 6, c), Pose({-0.75f, 2.2f, 0})},
  });
}

// Here p is the foot of the next trunk segment, and after the loop it is the crown's place, (0.9,
// 6.0, 0): x gathers 0.09 * (0 + 1 + 2 + 3 + 4) and y five steps of 1.2. PalmFar and PalmFarthest
// write that point out as a constant, so a change to the steps must be carried over to them.
MeshData Palm(const TrackTheme& t) {
  MeshData out;
  MeshBuilder b(out);
  Vec3 p(0, 0, 0);
  for (int i = 0; i < 5; ++i) {
    // The segments overlap: only the top one's cap can show (among the fronds).
    const float r = 0.3f - 0.03f * static_cast<float>(i);
    const MeshData segment = piece::Cylinder(r, 1.25f, 6, i % 2 ? t.trunk : Shade(t.trunk, 0.85f));
    // The tilt follows the lean of the steps: at i = 4 the trunk moves 0.36 m sideways for 1.2 m
    // up, about 16.7 degrees, against the 16 used here. It is negative because a positive turn
    // about z would lean towards -x.
    b.Add(i < 4 ? piece::Open(segment) : segment,
          Pose(p + Vec3(0, 0.62f, 0), Vec3(0, 0, -4.0f * static_cast<float>(i))));
    p += Vec3(0.09f * static_cast<float>(i), 1.2f, 0);
  }
  for (int i = 0; i < 7; ++i) {
    const float yaw = 360.0f * static_cast<float>(i) / 7.0f;
    // The right-hand pose applies first: it moves the frond 1.2 m out and tips its outer end down
    // by 25 degrees, then the yaw swings it round the crown. The inner end stays near the trunk's
    // axis, since half the frond's length gives 1.3 * cos 25 = 1.18 m.
    b.Add(piece::Box({0.7f, 0.08f, 2.6f}, i % 2 ? t.foliage : t.foliageAlt),
          Pose(p, Vec3(0, yaw, 0)) * Pose({0, -0.35f, 1.2f}, Vec3(25, 0, 0)));
  }
  b.Add(piece::Sphere(0.22f, 5, 3, pal::kWood), Pose(p + Vec3(0.2f, -0.3f, 0.1f)));
  b.Add(piece::Sphere(0.22f, 5, 3, pal::kWood), Pose(p + Vec3(-0.15f, -0.3f, 0.2f)));
  return out;
}

// The same shapes with a third to a sixth of the triangles, for trees far enough
// away that a face is a few pixels: fewer sides, no caps nobody sees.
MeshData RoundTreeFar(const TrackTheme& t, int variant) {
  // Sizes, places and colour tests repeat those of RoundTree, so that a tree keeps its outline and
  // colours when its level of detail changes. A change there belongs here and in RoundTreeFarthest
  // too.
  if (variant % 3 == 2) {
    return piece::Merge({
        {piece::Open(piece::Cylinder(0.22f, 2.6f, 3, t.trunk)), Pose({0, 1.3f, 0})},
        {piece::Sphere(1.3f, 5, 3, t.foliage), Pose({0, 3.6f, 0}, Vec3(0), {1, 1.5f, 1})},
    });
  }
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.28f, 2.2f, 3, t.trunk)), Pose({0, 1.1f, 0})},
      {piece::Sphere(1.9f, 5, 3, variant % 2 ? t.foliage : t.foliageAlt), Pose({0, 3.4f, 0})},
      {piece::Sphere(1.2f, 4, 3, variant % 2 ? t.foliageAlt : t.foliage), Pose({0.9f, 4.3f, 0.3f})},
  });
}

MeshData PineFar(const TrackTheme& t, bool snowy) {
  const kv::Color tip = snowy ? pal::kSnow : t.foliageAlt;
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.22f, 1.4f, 3, t.trunk)), Pose({0, 0.7f, 0})},
      {piece::Open(piece::Cone(1.9f, 2.6f, 5, t.foliage)), Pose({0, 2.4f, 0})},
      {piece::Open(piece::Cone(1.45f, 2.3f, 5, t.foliage)), Pose({0, 3.7f, 0})},
      {piece::Open(piece::Cone(0.95f, 1.9f, 5, tip)), Pose({0, 4.9f, 0})},
  });
}

// The sphere on the right arm is gone, so that upright grows from 1.2 m to 1.45 m: it ends at
// 2.725 m, close to the 2.74 m top of the sphere it replaces.
MeshData CactusFar(const TrackTheme& t, int variant) {
  const float h = variant % 2 ? 3.6f : 2.8f;
  const kv::Color c = t.foliage;
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.36f, h, 5, c)), Pose({0, 0.5f * h, 0})},
      {piece::Sphere(0.36f, 5, 2, c), Pose({0, h, 0})},
      {piece::Open(piece::Cylinder(0.24f, 0.8f, 3, c)), Pose({0.55f, 1.3f, 0}, Vec3(0, 0, 90))},
      {piece::Open(piece::Cylinder(0.24f, 1.45f, 3, c)), Pose({0.9f, 2.0f, 0})},
      {piece::Open(piece::Cylinder(0.22f, 0.6f, 3, c)), Pose({-0.5f, 1.8f, 0}, Vec3(0, 0, 90))},
      {piece::Open(piece::Cylinder(0.22f, 1.1f, 3, c)), Pose({-0.75f, 2.3f, 0})},
  });
}

// Only the faces of a piece that look up or down (a frond's two sides).
MeshData UpAndDown(const MeshData& d) {
  // This has to run before the piece is posed. Once a frond is tipped by 25 degrees its broad
  // faces have a normal with y = cos 25 = 0.91, and the test below would drop them.
  MeshData out;
  MeshBuilder b(out);
  for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
    const Vec3 &a = d.positions[d.indices[t]], &c = d.positions[d.indices[t + 1]], &e = d.positions[d.indices[t + 2]];
    const Vec3 n = glm::cross(c - a, e - a);
    // Lets through normals within about 8 degrees of the vertical. Comparing against the length,
    // rather than dividing by it, avoids a division by zero; a triangle without area is kept.
    if (std::abs(n.y) < 0.99f * glm::length(n)) continue;
    b.Tri(a, c, e, d.colors.empty() ? kv::Color{} : d.colors[d.indices[t]]);
  }
  return out;
}

MeshData PalmFar(const TrackTheme& t) {
  MeshData out;
  MeshBuilder b(out);
  // The five trunk segments as two, bending the same way.
  const Vec3 bends[] = {{0, 0, 0}, {0.27f, 3.0f, 0}, {0.9f, 6.0f, 0}};  // the last: where the crown sits
  for (int i = 0; i < 2; ++i) {
    const Vec3 from = bends[i], to = bends[i + 1];
    // The upper part goes 0.63 m across and 3.0 m up, so it leans 11.9 degrees. The cylinder is 1
    // m long so that scaling y by the distance between the bends, here 3.07 m, makes it reach from
    // one to the other.
    const float tilt = -glm::degrees(std::atan2(to.x - from.x, to.y - from.y));
    b.Add(piece::Open(piece::Cylinder(0.28f - 0.07f * static_cast<float>(i), 1.0f, 4,
                                      i ? t.trunk : Shade(t.trunk, 0.85f))),
          Pose((from + to) * 0.5f, Vec3(0, 0, tilt), {1, glm::length(to - from), 1}));
  }
  const Vec3 p = bends[2];
  for (int i = 0; i < 7; ++i) {
    const float yaw = 360.0f * static_cast<float>(i) / 7.0f;
    b.Add(UpAndDown(piece::Box({0.7f, 0.08f, 2.6f}, i % 2 ? t.foliage : t.foliageAlt)),
          Pose(p, Vec3(0, yaw, 0)) * Pose({0, -0.35f, 1.2f}, Vec3(25, 0, 0)));
  }
  return out;
}

// The shapes again as a handful of faces, for props a few pixels high: a
// three-sided trunk, crowns of four sides, a pine as two cones, a palm's
// fronds as a drooping crown of six, both sides.
MeshData RoundTreeFarthest(const TrackTheme& t, int variant) {
  if (variant % 3 == 2) {
    return piece::Merge({
        {piece::Open(piece::Cylinder(0.22f, 2.6f, 3, t.trunk)), Pose({0, 1.3f, 0})},
        {piece::Sphere(1.3f, 4, 3, t.foliage), Pose({0, 3.6f, 0}, Vec3(0), {1, 1.5f, 1})},
    });
  }
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.28f, 2.2f, 3, t.trunk)), Pose({0, 1.1f, 0})},
      {piece::Sphere(1.9f, 4, 3, variant % 2 ? t.foliage : t.foliageAlt), Pose({0, 3.4f, 0})},
      {piece::Sphere(1.2f, 4, 2, variant % 2 ? t.foliageAlt : t.foliage), Pose({0.9f, 4.3f, 0.3f})},
  });
}

MeshData PineFarthest(const TrackTheme& t, bool snowy) {
  const kv::Color tip = snowy ? pal::kSnow : t.foliageAlt;
  // One cone stands in for the two lower tiers: it starts at the same 1.1 m and ends at 5.3 m,
  // within the tip's span of 3.95 to 5.85 m.
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.22f, 1.4f, 3, t.trunk)), Pose({0, 0.7f, 0})},
      {piece::Open(piece::Cone(1.9f, 4.2f, 5, t.foliage)), Pose({0, 3.2f, 0})},
      {piece::Open(piece::Cone(0.95f, 1.9f, 4, tip)), Pose({0, 4.9f, 0})},
  });
}

MeshData CactusFarthest(const TrackTheme& t, int variant) {
  const float h = variant % 2 ? 3.6f : 2.8f;
  const kv::Color c = t.foliage;
  // The column runs 0.2 m past h in place of the sphere on top, and raising its centre by 0.1 m
  // keeps its foot on the ground. The stubs that join the arms to the column are left out.
  return piece::Merge({
      {piece::Open(piece::Cylinder(0.36f, h + 0.2f, 4, c)), Pose({0, 0.5f * h + 0.1f, 0})},
      {piece::Open(piece::Cylinder(0.24f, 1.45f, 3, c)), Pose({0.9f, 2.0f, 0})},
      {piece::Open(piece::Cylinder(0.22f, 1.1f, 3, c)), Pose({-0.75f, 2.3f, 0})},
  });
}

MeshData PalmFarthest(const TrackTheme& t) {
  MeshData out;
  MeshBuilder b(out);
  const Vec3 crown(0.9f, 6.0f, 0);
  const float tilt = -glm::degrees(std::atan2(crown.x, crown.y));
  b.Add(piece::Open(piece::Cylinder(0.24f, 1.0f, 3, t.trunk)),
        Pose(crown * 0.5f, Vec3(0, 0, tilt), {1, glm::length(crown), 1}));
  // Each frond a triangle from the crown down and out, seen from above and below.
  const Vec3 top = crown + Vec3(0, -0.25f, 0);
  for (int i = 0; i < 6; ++i) {
    // Each frond is 44 degrees wide and centred on a multiple of 60, which leaves gaps of 16
    // degrees. The first one spans -22 to 22 degrees around +z.
    const float a0 = glm::radians(60.0f * static_cast<float>(i) - 22.0f), a1 = a0 + glm::radians(44.0f);
    const Vec3 p0 = crown + Vec3(2.4f * std::sin(a0), -1.35f, 2.4f * std::cos(a0));
    const Vec3 p1 = crown + Vec3(2.4f * std::sin(a1), -1.35f, 2.4f * std::cos(a1));
    const kv::Color c = i % 2 ? t.foliage : t.foliageAlt;
    b.Tri(top, p0, p1, c);
    // The same corners in reverse order, so that this face looks the other way.
    b.Tri(top, p1, p0, c);
  }
  return out;
}

}  // namespace

// Tree, TreeFar and TreeFarthest must choose alike for the same style and variant, or a tree would
// turn into another kind as its distance changes. Variant 3 mixes a pine in among round trees and
// a round tree in among palms.
MeshData TreeFarthest(TreeStyle style, const TrackTheme& theme, int variant) {
  switch (style) {
    case TreeStyle::kRound: return variant == 3 ? PineFarthest(theme, false) : RoundTreeFarthest(theme, variant);
    case TreeStyle::kPine: return PineFarthest(theme, false);
    case TreeStyle::kSnowPine: return PineFarthest(theme, variant % 2 == 0);
    case TreeStyle::kCactus: return CactusFarthest(theme, variant);
    case TreeStyle::kPalm: return variant == 3 ? RoundTreeFarthest(theme, 0) : PalmFarthest(theme);
  }
  return RoundTreeFarthest(theme, variant);
}

namespace {

// A bush of two spheres and a rock knocked out of one; near and far
// differ only in how finely the spheres are cut.
MeshData BushOf(const TrackTheme& theme, int bigSlices, int bigStacks, int smallSlices, int smallStacks) {
  // Both spheres reach below the ground, the big one to 0.45 - 0.9 * 0.8 = -0.27 m, so the bush
  // meets the ground in a broad outline and not at a point. BushFarthest repeats these sizes and
  // must be kept in step.
  return piece::Merge({
      {piece::Sphere(0.9f, bigSlices, bigStacks, theme.foliageAlt), Pose({0, 0.45f, 0}, Vec3(0), {1.2f, 0.8f, 1.0f})},
      {piece::Sphere(0.6f, smallSlices, smallStacks, theme.foliage), Pose({0.6f, 0.35f, 0.2f})},
  });
}

MeshData RockOf(const TrackTheme& theme, int slices, int stacks) {
  MeshData rock = piece::Sphere(1.0f, slices, stacks, theme.rock);
  // Knock the sphere about so that it reads as stone.
  for (size_t i = 0; i < rock.positions.size(); ++i) {
    Vec3& p = rock.positions[i];
    // The noise depends on the position alone, so vertices that share a place move together and
    // the surface does not tear. Noise from 0 to 1 scales the radius by 0.75 to 1.25.
    const float n = kv::math::PerlinNoise(p.x * 1.7f + 3.1f, p.z * 1.7f + p.y * 2.3f);
    p *= 0.75f + 0.5f * n;
    // Flattens the underside at 0.3 m below the ground.
    p.y = std::max(p.y, -0.3f);
  }
  // Comes after the vertices have moved, so that the shading fits the final faces.
  rock.MakeFlatShaded();
  return rock;
}

}  // namespace

MeshData TreeFar(TreeStyle style, const TrackTheme& theme, int variant) {
  switch (style) {
    case TreeStyle::kRound: return variant == 3 ? PineFar(theme, false) : RoundTreeFar(theme, variant);
    case TreeStyle::kPine: return PineFar(theme, false);
    case TreeStyle::kSnowPine: return PineFar(theme, variant % 2 == 0);
    case TreeStyle::kCactus: return CactusFar(theme, variant);
    case TreeStyle::kPalm: return variant == 3 ? RoundTreeFar(theme, 0) : PalmFar(theme);
  }
  return RoundTreeFar(theme, variant);
}

MeshData BushFar(const TrackTheme& theme) { return BushOf(theme, 5, 3, 4, 2); }

MeshData RockFar(const TrackTheme& theme) { return RockOf(theme, 4, 3); }

MeshData BushFarthest(const TrackTheme& theme) {
  return piece::Merge({
      {piece::Sphere(0.9f, 4, 2, theme.foliageAlt), Pose({0, 0.45f, 0}, Vec3(0), {1.2f, 0.8f, 1.0f})},
      {piece::Sphere(0.6f, 3, 2, theme.foliage), Pose({0.6f, 0.35f, 0.2f})},
  });
}

MeshData RockFarthest(const TrackTheme& theme) { return RockOf(theme, 4, 2); }

MeshData Tree(TreeStyle style, const TrackTheme& theme, int variant) {
  switch (style) {
    case TreeStyle::kRound: return variant == 3 ? Pine(theme, false) : RoundTree(theme, variant);
    case TreeStyle::kPine: return Pine(theme, false);
    case TreeStyle::kSnowPine: return Pine(theme, variant % 2 == 0);
    case TreeStyle::kCactus: return Cactus(theme, variant);
    // Passing 0 and not 3 settles the colours of the stray round tree; the coarser levels pass 0
    // as well, so they match.
    case TreeStyle::kPalm: return variant == 3 ? RoundTree(theme, 0) : Palm(theme);
  }
  return RoundTree(theme, variant);
}

MeshData Bush(const TrackTheme& theme) { return BushOf(theme, 6, 3, 6, 3); }

MeshData Rock(const TrackTheme& theme) { return RockOf(theme, 6, 4); }

}  // namespace kelvane::scenery_pieces
