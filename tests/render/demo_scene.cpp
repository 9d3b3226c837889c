/*
 * Builds a winding road with props, a bike, its exhaust and a HUD, and draws one frame of it for a
 * given time. The constructor creates the meshes and materials through the renderer and keeps
 * their ids for the destructor, so the renderer must outlive the scene. Update sets the bike, the
 * particles and the camera; Submit draws from that state and belongs between BeginFrame and
 * EndFrame. Road, props and bike all take their place from RoadPoint, so a change to the curve
 * moves them together.
 */
#include "render/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "game/art/palette.h"

namespace kv::render {
namespace {

namespace pal = kelvane::palette;

Mat4 Trs(const Vec3& p, const Quat& q = Quat(1, 0, 0, 0), const Vec3& s = Vec3(1.0f)) {
  // Applied right to left: scale, then rotation, then translation, so neither of the first two
  // moves the object away from p.
  return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), s);
}

// Tiny deterministic generator for prop placement.
struct Lcg {
  uint32_t s = 12345u;
  float Next() {
    // Relies on unsigned overflow wrapping modulo 2^32.
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Divided by 2^24 the result
    // is at least 0 and below 1.
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

Material Lit(const Color& c) {
  Material m;
  m.baseColor = c;
  return m;
}

}  // namespace

// Swings up to 9 units to each side and repeats about every 440 units of z. The road is flat at y
// = 0.
Vec3 DemoScene::RoadPoint(float z) const { return Vec3(9.0f * std::sin(z / 70.0f), 0.0f, z); }

DemoScene::DemoScene(Renderer& r) : r_(r) {
  auto mesh = [&](const MeshData& d) {
    meshes_.push_back(r_.CreateMesh(d));
    return meshes_.back();
  };
  auto material = [&](const Material& m) {
    materials_.push_back(r_.CreateMaterial(m));
    return materials_.back();
  };

  ground_ = mesh(primitives::Plane(1600.0f, 1600.0f, 1));
  grass_ = material(Lit(pal::kGrass));

  // The road: ribbons that follow the centre line, one quad per segment so
  // that each segment can carry its own colour (dashes, kerb stripes).
  MeshData road, kerbs;
  // Lays a strip between two sideways offsets from the centre line, with negative values to the
  // left. 220 segments of 2 units run from z = -20 to 420, and colorOf picks the colour by segment
  // number.
  auto ribbon = [&](MeshData& into, float left, float right, float lift, auto colorOf) {
    const float step = 2.0f;
    for (int i = 0; i < 220; ++i) {
      const float z0 = -20.0f + i * step, z1 = z0 + step;
      auto edge = [&](float z, float offset) {
        const Vec3 c = RoadPoint(z);
        // The direction comes from the points one unit before and after, so neighbouring segments
        // compute the same edge at their shared z and leave no gap.
        const Vec3 t = glm::normalize(RoadPoint(z + 1.0f) - RoadPoint(z - 1.0f));
        // Up cross forward points right in this left-handed frame: for a road along +z it gives
        // +x.
        const Vec3 side = glm::normalize(glm::cross(math::kUp, t));
        return c + side * offset + Vec3(0, lift, 0);
      };
      const Color col = colorOf(i);
      const uint32_t base = static_cast<uint32_t>(into.positions.size());
      // Every segment gets its own four vertices. Shared ones would blend the colours of
      // neighbouring segments.
      for (const Vec3& p : {edge(z0, left), edge(z1, left), edge(z1, right), edge(z0, right)}) {
        into.positions.push_back(p);
        into.colors.push_back(col);
        into.uvs.push_back(Vec2(0.0f));
      }
      // Seen from above: bottom-left, top-left, top-right, bottom-right.
      into.indices.insert(into.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  };
  // The lifts keep the layers apart: ground at 0, asphalt at 0.02, dashes at 0.04 and kerbs at
  // 0.05. At equal heights they would flicker through each other.
  ribbon(road, -4.5f, 4.5f, 0.02f, [](int) { return pal::kAsphalt; });
  MeshData dashes;
  // One segment in three has the asphalt colour, which gives 4 units of white and then a gap of 2.
  ribbon(dashes, -0.15f, 0.15f, 0.04f, [](int i) { return i % 3 == 0 ? pal::kAsphalt : pal::kLaneWhite; });
  road.Append(dashes);
  ribbon(kerbs, -5.4f, -4.5f, 0.05f, [](int i) { return i % 2 ? pal::kKerbRed : pal::kLaneWhite; });
  MeshData kerbRight;
  ribbon(kerbRight, 4.5f, 5.4f, 0.05f, [](int i) { return i % 2 ? pal::kKerbRed : pal::kLaneWhite; });
  kerbs.Append(kerbRight);
  road.Append(kerbs, Mat4(1.0f), true);  // slot 1: kerbs
  road.MakeFlatShaded();
  road_ = mesh(road);
  // White, so that the colours stored in the vertices decide what is seen.
  roadMat_ = material(Lit(Color{1, 1, 1, 1}));
  kerbMat_ = material(Lit(Color{1, 1, 1, 1}));

  // Props along both sides.
  const MeshId trunk = mesh(primitives::Cylinder(0.25f, 2.0f, 6));
  const MeshId crown = mesh(primitives::Cone(1.6f, 3.6f, 7));
  const MeshId rock = mesh(primitives::Sphere(1.0f, 7, 5));
  const MeshId crate = mesh(primitives::Box(Vec3(1.2f)));
  const MeshId bale = mesh(primitives::Cylinder(0.7f, 1.4f, 10));
  const MeshId hill = mesh(primitives::Cone(1.0f, 1.0f, 9));
  const MaterialId wood = material(Lit(pal::kWood));
  const MaterialId leaves = material(Lit(pal::kGrassDark));
  const MaterialId stone = material(Lit(pal::kRock));
  const MaterialId crateMat = material(Lit(pal::kOrange));
  const MaterialId hay = material(Lit(pal::kYellow));
  const MaterialId hillMat = material(Lit(Color{0.45f, 0.72f, 0.38f, 1}));
  // The seed is fixed, so the props stand in the same places on each run. One more or one fewer
  // draw from rng shifts everything placed after it.
  Lcg rng;
  for (int i = 0; i < 140; ++i) {
    const float z = rng.Range(-10.0f, 420.0f);
    const float side = rng.Next() < 0.5f ? -1.0f : 1.0f;
    // At least 8 units from the centre line, which clears the kerbs ending at 5.4.
    const Vec3 at = RoadPoint(z) + Vec3(side * rng.Range(8.0f, 45.0f), 0, 0);
    const Quat yaw = math::FromEuler(Vec3(0, rng.Range(0.0f, 360.0f), 0));
    // Half of the props are trees, a quarter rocks, 13 in 100 crates and the rest bales.
    const float kind = rng.Next();
    if (kind < 0.5f) {
      const float s = rng.Range(0.8f, 1.4f);
      // The trunk is 2 high, so lifting it by half its scaled height stands it on the ground. It
      // carries the blob shadow for the whole tree.
      props_.push_back({trunk, wood, Trs(at + Vec3(0, 1.0f * s, 0), yaw, Vec3(s)), 1.8f * s});
      // The crown is 3.6 high and its base sits on the trunk top: 2.0 + 1.8 = 3.8, times the
      // scale.
      props_.push_back({crown, leaves, Trs(at + Vec3(0, (2.0f + 1.8f) * s, 0), yaw, Vec3(s))});
    } else if (kind < 0.75f) {
      const Vec3 s(rng.Range(0.8f, 2.2f), rng.Range(0.5f, 1.4f), rng.Range(0.8f, 2.0f));
      // Lifted by only 0.4 of its scaled radius, so the rock looks half buried. With s.y = 1 it
      // reaches from -0.6 to 1.4.
      props_.push_back({rock, stone, Trs(at + Vec3(0, s.y * 0.4f, 0), yaw, s), std::max(s.x, s.z) * 1.1f});
    } else if (kind < 0.88f) {
      props_.push_back({crate, crateMat, Trs(at + Vec3(0, 0.6f, 0), yaw), 1.0f});
    } else {
      // Tips the cylinder onto its side first and then turns it about the vertical. The height of
      // 0.7 below is therefore its radius.
      const Quat lying = yaw * math::FromEuler(Vec3(0, 0, 90));
      props_.push_back({bale, hay, Trs(at + Vec3(0, 0.7f, 0), lying), 1.0f});
    }
  }
  for (int i = 0; i < 14; ++i) {
    // Fourteen hills form a ring of radius 520 around z = 200, near the middle of the road, to
    // close the horizon in every direction.
    const float a = i / 14.0f * 6.2831853f;
    const Vec3 at(std::sin(a) * 520.0f, 0.0f, 200.0f + std::cos(a) * 520.0f);
    const Vec3 s(rng.Range(120.0f, 220.0f), rng.Range(60.0f, 140.0f), rng.Range(120.0f, 220.0f));
    props_.push_back({hill, hillMat, Trs(at + Vec3(0, s.y * 0.5f, 0), Quat(1, 0, 0, 0), s)});
  }

  // The bike: body with two slots (paint, trim), wheels, rider.
  MeshData body = primitives::Box(Vec3(0.5f, 0.45f, 1.5f));
  body.Append(primitives::Box(Vec3(0.36f, 0.14f, 0.6f)), Trs(Vec3(0, 0.3f, -0.25f)), true);
  body.Append(primitives::Box(Vec3(0.8f, 0.08f, 0.08f)), Trs(Vec3(0, 0.45f, 0.55f)));
  body_ = mesh(body);
  wheel_ = mesh(primitives::Cylinder(0.38f, 0.2f, 12));
  MeshData rider = primitives::Capsule(0.24f, 1.0f, 8, 3);
  rider.Append(primitives::Sphere(0.2f, 8, 6), Trs(Vec3(0, 0.72f, 0)));
  rider_ = mesh(rider);
  rubber_ = material(Lit(pal::kCharcoal));
  paint_ = material(Lit(pal::kBlue));
  burntPaint_ = material(Lit(pal::kBurnt));
  trim_ = material(Lit(pal::kYellow));
  riderMat_ = material(Lit(pal::kRed));

  EmitterSettings flame;
  flame.rate = 140.0f;
  // At 140 per second and at most 0.25 s of life only about 35 are alive at once, so the limit
  // isn't reached in steady running.
  flame.maxParticles = 160;
  flame.lifetimeMin = 0.12f;
  flame.lifetimeMax = 0.25f;
  flame.speedMin = 2.5f;
  flame.speedMax = 4.5f;
  flame.spread = 12.0f;
  flame.gravity = Vec3(0, 0.5f, 0);
  flame.sizeStart = 0.32f;
  flame.sizeEnd = 0.06f;
  flame.colorStart = Color{pal::kFlameCore.r, pal::kFlameCore.g * 0.9f, pal::kFlameCore.b * 0.6f, 0.8f};
  flame.colorMid = Color{pal::kFlameMid.r, pal::kFlameMid.g, pal::kFlameMid.b, 0.9f};
  flame.colorEnd = Color{pal::kFlameEdge.r, pal::kFlameEdge.g, pal::kFlameEdge.b, 0.0f};
  flame.blend = ParticleBlend::Additive;
  flame_ = ParticleEmitter(flame);

  EmitterSettings smoke;
  smoke.rate = 30.0f;
  smoke.lifetimeMin = 1.0f;
  smoke.lifetimeMax = 1.6f;
  smoke.speedMin = 0.5f;
  smoke.speedMax = 1.2f;
  smoke.spread = 35.0f;
  smoke.gravity = Vec3(0, 0.9f, 0);
  smoke.drag = 1.0f;
  smoke.sizeStart = 0.3f;
  smoke.sizeEnd = 1.6f;
  smoke.colorStart = Color{pal::kSmoke.r, pal::kSmoke.g, pal::kSmoke.b, 0.55f};
  smoke.colorMid = Color{pal::kSmoke.r, pal::kSmoke.g, pal::kSmoke.b, 0.35f};
  smoke.colorEnd = Color{pal::kSmoke.r, pal::kSmoke.g, pal::kSmoke.b, 0.0f};
  smoke_ = ParticleEmitter(smoke);

  camera_.fieldOfView = 62.0f;
  camera_.nearClip = 0.3f;
  camera_.farClip = 900.0f;
  // Gives camera and emitters a valid pose, so Submit works even before the first real step.
  Update(0.0f);
}

DemoScene::~DemoScene() {
  for (MeshId m : meshes_) r_.DestroyMesh(m);
  for (MaterialId m : materials_) r_.DestroyMaterial(m);
}

void DemoScene::Update(float dt) {
  time_ += dt;
  // Computed from the total time and not added up step by step, so a large jump lands in the right
  // place: after 5 s the bike is at z = 60.
  bikeZ_ = 12.0f * time_;
  const Vec3 pos = RoadPoint(bikeZ_) + Vec3(1.5f, 0, 0);
  const Vec3 fwd = glm::normalize(RoadPoint(bikeZ_ + 1.0f) - RoadPoint(bikeZ_ - 1.0f));
  const Quat facing = math::LookRotation(fwd);
  const Vec3 exhaust = pos + facing * Vec3(0.2f, 0.45f, -0.85f);
  const Quat back = math::LookRotation(-fwd);
  flame_.SetPose(exhaust, back);
  smoke_.SetPose(exhaust, back);
  if (dt > 0.5f) {
    // A jump in time teleports the bike: start the exhaust afresh there.
    flame_.Clear();
    smoke_.Clear();
  }
  // The cap bounds the work after a jump. At 140 per second half a second emits 70 flame particles
  // at most.
  flame_.Update(std::min(dt, 0.5f));
  smoke_.Update(std::min(dt, 0.5f));

  camera_.position = pos + facing * Vec3(-0.6f, 2.4f, -5.6f);
  // Aims at a point 6 units ahead of the bike and 0.6 up, so the view turns into bends with it.
  camera_.rotation = math::LookRotation(pos + fwd * 6.0f + Vec3(0, 0.6f, 0) - camera_.position);
}

void DemoScene::Submit() {
  r_.AddCamera(camera_);
  if (mirror_) {
    // A copy of the chase camera turned to look back, shown in a small window centred near the
    // top. It gives up the shadow focus, which stays with the main camera.
    Camera m = camera_;
    m.rotation = camera_.rotation * math::FromEuler(Vec3(0, 180, 0));
    m.viewport = Rect{0.36f, 0.8f, 0.28f, 0.17f};
    m.depth = 1;
    m.shadowFocus = false;
    r_.AddCamera(m);
  }
  r_.DrawMesh(ground_, Mat4(1.0f), grass_, DrawOptions{false, 1});
  r_.DrawMesh(road_, Mat4(1.0f), {roadMat_, kerbMat_}, DrawOptions{false, 1});
  for (const Prop& p : props_) {
    r_.DrawMesh(p.mesh, p.transform, p.material);
    // Column 3 of the matrix is the prop's position. The height is forced to 0 because the prop's
    // own centre lies above the ground.
    if (p.blob > 0.0f) r_.DrawBlobShadow(Vec3(p.transform[3].x, 0.0f, p.transform[3].z), p.blob);
  }

  // Must match the same lines in Update, or the bike would drift away from its exhaust and camera.
  const Vec3 pos = RoadPoint(bikeZ_) + Vec3(1.5f, 0, 0);
  const Vec3 fwd = glm::normalize(RoadPoint(bikeZ_ + 1.0f) - RoadPoint(bikeZ_ - 1.0f));
  // Leans up to 8 degrees to either side over time. The lean is for drawing only; the camera and
  // the exhaust use the upright facing.
  const Quat facing = math::LookRotation(fwd) * math::FromEuler(Vec3(0, 0, 8.0f * std::sin(time_)));
  const Mat4 bike = Trs(pos, facing);
  r_.DrawMesh(body_, bike * Trs(Vec3(0, 0.62f, 0)), {burnt_ ? burntPaint_ : paint_, trim_});
  // The 90 degrees lay the cylinder on its side as a wheel, and 720 degrees per second make two
  // turns. Both wheels sit at height 0.38, their radius, so they touch y = 0.
  const Quat axle = math::FromEuler(Vec3(time_ * 720.0f, 0, 90));
  r_.DrawMesh(wheel_, bike * Trs(Vec3(0, 0.38f, 0.62f), axle), rubber_);
  r_.DrawMesh(wheel_, bike * Trs(Vec3(0, 0.38f, -0.62f), axle), rubber_);
  r_.DrawMesh(rider_, bike * Trs(Vec3(0, 1.25f, -0.1f), math::FromEuler(Vec3(25, 0, 0))), riderMat_);
  // Blob shadows for when the device draws no shadow map.
  r_.DrawBlobShadow(pos + Vec3(0, 0.02f, 0), 1.1f);  // on the road surface
  r_.DrawParticles(smoke_);
  r_.DrawParticles(flame_);

  // HUD, laid out for the render target's height.
  const Size size = r_.RenderSize();
  // One unit is a pixel at a height of 720 and 1.5 pixels at 1080, so the layout keeps its
  // proportions.
  const float u = size.height / 720.0f;
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  PanelStyle panel;
  panel.radius = 16 * u;
  panel.borderWidth = 2.5f * u;
  panel.shadowSize = 12 * u;
  panel.shadowOffset = Vec2(0, -5 * u);
  TextStyle big;
  big.size = 44 * u;
  big.bold = true;
  big.shadow = pal::kUiTextShadow;
  big.shadowOffset = Vec2(2 * u, -2 * u);
  TextStyle small = big;
  small.size = 22 * u;
  small.bold = false;
  small.color = Color{1, 1, 1, 0.9f};

  // y runs upwards from the bottom edge. The top of the panel is at h - 112 + 88, which leaves a
  // margin of 24 units.
  const Rect lap{24 * u, h - 112 * u, 230 * u, 88 * u};
  r_.DrawPanel(lap, panel);
  TextStyle lapStyle = big;
  lapStyle.hAlign = HAlign::Center;
  r_.DrawText("LAP 2/3", Rect{lap.x, lap.y + 28 * u, lap.w, 56 * u}, lapStyle);
  TextStyle timeStyle = small;
  timeStyle.hAlign = HAlign::Center;
  char clock[32];
  std::snprintf(clock, sizeof(clock), "0:%05.2f", 31.0f + time_);
  r_.DrawText(clock, Rect{lap.x, lap.y + 6 * u, lap.w, 30 * u}, timeStyle);

  PanelStyle gold = panel;
  gold.fill = Color{pal::kUiAccent.r, pal::kUiAccent.g, pal::kUiAccent.b, 0.95f};
  gold.border = Color{1, 1, 1, 1};
  const Rect place{w - 144 * u, h - 112 * u, 120 * u, 88 * u};
  r_.DrawPanel(place, gold);
  TextStyle placeStyle = big;
  placeStyle.hAlign = HAlign::Center;
  placeStyle.color = pal::kCharcoal;
  placeStyle.shadow = Color{1, 1, 1, 0.5f};
  r_.DrawText("1st", place, placeStyle);

  const Rect speed{24 * u, 24 * u, 250 * u, 74 * u};
  r_.DrawPanel(speed, panel);
  TextStyle speedStyle = big;
  speedStyle.hAlign = HAlign::Right;
  const int kmh = 120 + static_cast<int>(8 * std::sin(time_ * 2.0f));
  r_.DrawText(std::to_string(kmh), Rect{speed.x, speed.y, speed.w * 0.62f, speed.h}, speedStyle);
  r_.DrawText("km/h", Rect{speed.x + speed.w * 0.66f, speed.y + 4 * u, speed.w * 0.34f, speed.h}, small);

  // Boost gauge: a track and a fill, both rounded.
  PanelStyle track = panel;
  track.fill = Color{0, 0, 0, 0.35f};
  track.border = Color{1, 1, 1, 0.6f};
  track.borderWidth = 2 * u;
  track.radius = 10 * u;
  // Without a shadow of its own the gauge looks set into the screen; the fill below copies this
  // setting.
  track.shadow.a = 0;
  const Rect gauge{w - 324 * u, 40 * u, 300 * u, 26 * u};
  r_.DrawPanel(gauge, track);
  PanelStyle fill = track;
  fill.fill = pal::kUiGood;
  fill.borderWidth = 0;
  fill.radius = 7 * u;
  // Swings between 0.1 and 0.9, so the bar is never empty and never longer than its track.
  const float level = 0.5f + 0.4f * std::sin(time_);
  // Inset by 4 units on each side: 300 - 8 = 292 wide inside, which gives 146 at level 0.5.
  r_.DrawPanel(Rect{gauge.x + 4 * u, gauge.y + 4 * u, (gauge.w - 8 * u) * level, gauge.h - 8 * u}, fill);
  TextStyle label = small;
  label.hAlign = HAlign::Right;
  label.vAlign = VAlign::Bottom;
  // Holds letters outside ASCII, so the picture also shows whether the font and the text decoding
  // cope with them.
  r_.DrawText("Søren Æbeltoft · Ærø Ünïcødé çñ ß", Rect{gauge.x - 200 * u, gauge.y + 32 * u, gauge.w + 200 * u, 30 * u},
              label);
}

bool DrawDemoScene(Renderer& renderer, float timeSeconds) {
  DemoScene scene(renderer);
  const float step = 1.0f / 60.0f;
  // Run the particles for the last second so flames and smoke are under way.
  scene.Update(std::max(0.0f, timeSeconds - 1.0f));
  for (float t = std::max(0.0f, timeSeconds - 1.0f); t < timeSeconds; t += step) scene.Update(step);
  renderer.BeginFrame();
  scene.Submit();
  // The scene is destroyed only after EndFrame has returned, so its meshes and materials exist for
  // the whole frame.
  return renderer.EndFrame();
}

}  // namespace kv::render
