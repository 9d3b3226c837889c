// The 3D passes on the offscreen driver, checked by pixels of a capture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/demo_scene.h"
#include "platform/render/image_io.h"
#include "render_test_support.h"

namespace kv::render {
namespace {

using testing::At;
using testing::Near;
using testing::PixelOf;
using testing::Str;
using testing::Unlit;

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1};

class GlScene : public testing::GlRenderTest {
 protected:
  void SetUp() override {
    GlRenderTest::SetUp();
    if (IsSkipped()) return;
    box_ = R().CreateMesh(primitives::Box({1, 1, 1}));
  }
  Camera BlackBackground() const {
    Camera c;
    c.clear = ClearMode::Color;
    c.background = kBlack;
    return c;
  }
  Size S() const { return Size{kWidth, kHeight}; }
  MeshId box_;
};

TEST_F(GlScene, SkyIsZenithAboveAndHorizonBelow) {
  const Image img = Frame([](Renderer& r) { r.AddCamera(Camera{}); });
  const Color top = img.At(kWidth / 2, 0), bottom = img.At(kWidth / 2, kHeight - 1);
  const Color horizon = R().GetEnvironment().sky.horizon;
  EXPECT_TRUE(Near(bottom, horizon)) << Str(bottom);
  EXPECT_GT(top.b - top.r, bottom.b - bottom.r + 0.3f) << Str(top);
}

TEST_F(GlScene, ALowSunGlowsBelowTheHorizonOnlyOnItsSide) {
  // Nothing but sky: what shows under the horizon is the dome, or the
  // horizon colour where the dome is left out, never an earlier frame.
  Environment env = testing::PlainEnvironment();
  env.sky.sunGlow = 1.0f;
  const Vec3 toSun(0, std::sin(glm::radians(5.0f)), std::cos(glm::radians(5.0f)));  // low, straight ahead (+z)
  env.sun.direction = -toSun;
  R().SetEnvironment(env);
  const Color horizon = env.sky.horizon;
  struct Case {
    const char* what;
    float yaw;  // degrees; 0 looks at the sun
    bool glows;
  };
  for (const Case& c : {Case{"towards the sun", 0, true}, Case{"away from the sun", 180, false}}) {
    Frame([&](Renderer& r) {  // leave red everywhere
      Camera red = BlackBackground();
      red.background = kRed;
      r.AddCamera(red);
    });
    // Looking 20 degrees down; the pixel 10 degrees under the horizon, and the bottom row (50 under).
    const float yaw = glm::radians(c.yaw);
    auto towards = [&](float elevation) {
      const float e = glm::radians(elevation);
      return Vec3(std::sin(yaw) * std::cos(e), std::sin(e), std::cos(yaw) * std::cos(e));
    };
    Camera cam;
    cam.rotation = math::LookRotation(towards(-20));
    const Image img = Frame([&](Renderer& r) { r.AddCamera(cam); });
    const glm::ivec2 p = PixelOf(cam, S(), towards(-10) * 100.0f);
    const Color got = img.At(p.x, p.y), bottom = img.At(kWidth / 2, kHeight - 1);
    if (c.glows) {
      EXPECT_GT(got.g, horizon.g + 0.08f) << c.what << ": " << Str(got);
    } else {
      EXPECT_TRUE(Near(got, horizon, 0.01f)) << c.what << ": " << Str(got);
    }
    EXPECT_TRUE(Near(bottom, horizon, c.glows ? 0.05f : 0.01f)) << c.what << ": " << Str(bottom);
  }
}

TEST_F(GlScene, ColoursVaryingAcrossATriangleAreBlended) {
  // A quad red on its left edge and blue on its right: each of its
  // triangles has both colours, so the middle is a blend of the two.
  MeshData quad = primitives::Quad(2, 2);
  quad.colors.resize(quad.positions.size());
  for (size_t i = 0; i < quad.positions.size(); ++i) quad.colors[i] = quad.positions[i].x < 0 ? kRed : kBlue;
  const MeshId mesh = R().CreateMesh(quad);
  const MaterialId white = R().CreateMaterial(Unlit(Color{1, 1, 1, 1}));
  const Camera cam = BlackBackground();
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(cam);
    r.DrawMesh(mesh, At({0, 0, 3}), white);
  });
  const glm::ivec2 left = PixelOf(cam, S(), {-0.8f, 0.3f, 3}), mid = PixelOf(cam, S(), {0, -0.2f, 3}),
                   right = PixelOf(cam, S(), {0.8f, -0.3f, 3});
  const Color l = img.At(left.x, left.y), m = img.At(mid.x, mid.y), r = img.At(right.x, right.y);
  EXPECT_GT(l.r, l.b + 0.6f) << Str(l);
  EXPECT_GT(r.b, r.r + 0.6f) << Str(r);
  EXPECT_TRUE(Near(m, Color{0.5f, 0, 0.5f, 1}, 0.1f)) << Str(m);
}

TEST_F(GlScene, FlatFacesSharingCornersKeepTheirOwnColours) {
  // A 4 x 4 grid of quads, every triangle a colour unlike any neighbour's:
  // on the GPU the faces share their corners, and each must still show
  // its own colour, with texture coordinates (shared only where they match
  // too) and without.
  const Color palette[6] = {kRed, kGreen, kBlue, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
  const MaterialId white = R().CreateMaterial(Unlit(Color{1, 1, 1, 1}));
  const Camera cam = BlackBackground();
  for (const bool withUvs : {false, true}) {
    SCOPED_TRACE(withUvs ? "with texture coordinates" : "without");
    MeshData grid;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) grid.Append(primitives::Quad(0.5f, 0.5f), At({-0.75f + 0.5f * x, -0.75f + 0.5f * y, 0}));
    }
    grid.MakeFlatShaded();
    for (size_t i = 0; i < grid.indices.size(); ++i) grid.colors[grid.indices[i]] = palette[i / 3 % 6];
    if (withUvs) {
      for (size_t i = 0; i < grid.positions.size(); ++i) grid.uvs[i] = Vec2(grid.positions[i]);
    } else {
      grid.uvs.clear();
    }
    const MeshId mesh = R().CreateMesh(grid);
    const Image img = Frame([&](Renderer& r) {
      r.AddCamera(cam);
      r.DrawMesh(mesh, At({0, 0, 3}), white);
    });
    for (size_t t = 0; t < grid.TriangleCount(); ++t) {
      const Vec3 centre = (grid.positions[grid.indices[3 * t]] + grid.positions[grid.indices[3 * t + 1]] +
                           grid.positions[grid.indices[3 * t + 2]]) / 3.0f;
      const glm::ivec2 px = PixelOf(cam, S(), centre + Vec3(0, 0, 3));
      const Color c = img.At(px.x, px.y);
      EXPECT_TRUE(Near(c, palette[t % 6])) << "triangle " << t << ": " << Str(c);
    }
  }
}

TEST_F(GlScene, BoxAheadFillsTheCentreAndPlusXIsOnTheRight) {
  const MaterialId red = R().CreateMaterial(Unlit(kRed));
  const MaterialId green = R().CreateMaterial(Unlit(kGreen));
  const MaterialId blue = R().CreateMaterial(Unlit(kBlue));
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(BlackBackground());
    r.DrawMesh(box_, At({0, 0, 5}), red);
    r.DrawMesh(box_, At({4, 0, 10}), green);
    r.DrawMesh(box_, At({0, 3, 10}), blue);
  });
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), kRed));
  int greenLeft = 0, greenRight = 0, blueTop = 0, blueBottom = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Color c = img.At(x, y);
      if (Near(c, kGreen)) ++(x < kWidth / 2 ? greenLeft : greenRight);
      if (Near(c, kBlue)) ++(y < kHeight / 2 ? blueTop : blueBottom);
    }
  }
  EXPECT_GT(greenRight, 50);
  EXPECT_EQ(greenLeft, 0);
  EXPECT_GT(blueTop, 50);
  EXPECT_EQ(blueBottom, 0);
}

TEST_F(GlScene, SurfacesShowTheirFrontOnly) {
  const MeshId plane = R().CreateMesh(primitives::Plane(4, 4));
  const MaterialId red = R().CreateMaterial(Unlit(kRed));
  Material twoSided = Unlit(kRed);
  twoSided.doubleSided = true;
  const MaterialId both = R().CreateMaterial(twoSided);
  struct Case {
    const char* what;
    float cameraY;
    MaterialId material;
    bool visible;
  };
  for (const Case& c : {Case{"from above", 3, red, true}, Case{"from below", -3, red, false},
                        Case{"double-sided from below", -3, both, true}}) {
    Camera cam = BlackBackground();
    cam.position = Vec3(0, c.cameraY, 0);
    cam.rotation = math::LookRotation(Vec3(0, -c.cameraY, 0), math::kForward);
    const Image img = Frame([&](Renderer& r) {
      r.AddCamera(cam);
      r.DrawMesh(plane, Mat4(1.0f), c.material);
    });
    EXPECT_EQ(Near(img.At(kWidth / 2, kHeight / 2), kRed), c.visible) << c.what;
  }
}

TEST_F(GlScene, FogTintsFarObjectsUnlessTheMaterialOptsOut) {
  Environment env = testing::PlainEnvironment();
  env.fog.enabled = true;
  env.fog.color = Color{0.2f, 0.6f, 1.0f, 1.0f};
  env.fog.start = 10;
  env.fog.end = 100;
  R().SetEnvironment(env);
  Material noFog = Unlit(kRed);
  noFog.fog = false;
  const MaterialId red = R().CreateMaterial(Unlit(kRed));
  const MaterialId clear = R().CreateMaterial(noFog);
  struct Case {
    float distance;
    MaterialId material;
    Color expected;
  };
  for (const Case& c : {Case{5, red, kRed}, Case{300, red, env.fog.color}, Case{300, clear, kRed}}) {
    Camera cam = BlackBackground();
    cam.farClip = 1000;
    const float s = c.distance * 0.2f;  // keep the box the same size on screen
    const Image img = Frame([&](Renderer& r) {
      r.AddCamera(cam);
      r.DrawMesh(box_, At({0, 0, c.distance}, Vec3(s)), c.material);
    });
    const Color got = img.At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(got, c.expected)) << "at " << c.distance << " m: " << Str(got);
  }
}

TEST_F(GlScene, TextureIsSampledUprightWithVUpwards) {
  // 2x2 image, top row first: red green / blue white.
  Image img;
  img.width = img.height = 2;
  img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const TextureId tex = R().CreateTexture(img, {TextureFilter::Nearest, TextureWrap::Clamp});
  ASSERT_TRUE(tex);
  EXPECT_EQ(R().TextureSize(tex), (Size{2, 2}));
  Material m = Unlit(Color{1, 1, 1, 1});
  m.texture = tex;
  const MaterialId mat = R().CreateMaterial(m);
  const MeshId quad = R().CreateMesh(primitives::Quad(2, 2));
  const Camera cam = BlackBackground();
  const Image shot = Frame([&](Renderer& r) {
    r.AddCamera(cam);
    r.DrawMesh(quad, At({0, 0, 3}), mat);
  });
  struct Corner {
    Vec3 world;
    Color expected;
  };
  for (const Corner& c : {Corner{{-0.5f, 0.5f, 3}, kRed}, Corner{{0.5f, 0.5f, 3}, kGreen},
                          Corner{{-0.5f, -0.5f, 3}, kBlue}, Corner{{0.5f, -0.5f, 3}, Color{1, 1, 1, 1}}}) {
    const glm::ivec2 p = PixelOf(cam, S(), c.world);
    EXPECT_TRUE(Near(shot.At(p.x, p.y), c.expected)) << "at " << p.x << "," << p.y << ": " << Str(shot.At(p.x, p.y));
  }
}

TEST_F(GlScene, MaterialSlotsSwapPerDrawAndEditInPlace) {
  MeshData twoBoxes = primitives::Box({1, 1, 1});
  twoBoxes.Append(primitives::Box({1, 1, 1}), At({2, 0, 0}), true);
  const MeshId mesh = R().CreateMesh(twoBoxes);
  const MaterialId red = R().CreateMaterial(Unlit(kRed));
  const MaterialId blue = R().CreateMaterial(Unlit(kBlue));
  const MaterialId green = R().CreateMaterial(Unlit(kGreen));
  Camera cam = BlackBackground();
  const glm::ivec2 a = PixelOf(cam, S(), {-1, 0, 6}), b = PixelOf(cam, S(), {1, 0, 6});
  auto shoot = [&](std::initializer_list<MaterialId> mats) {
    return Frame([&](Renderer& r) {
      r.AddCamera(cam);
      r.DrawMesh(mesh, At({-1, 0, 6}), mats);
    });
  };
  Image img = shoot({red, blue});
  EXPECT_TRUE(Near(img.At(a.x, a.y), kRed));
  EXPECT_TRUE(Near(img.At(b.x, b.y), kBlue));
  img = shoot({red, green});  // the burnt look: swap one slot
  EXPECT_TRUE(Near(img.At(a.x, a.y), kRed));
  EXPECT_TRUE(Near(img.At(b.x, b.y), kGreen));
  img = shoot({green});  // missing slots reuse the last material
  EXPECT_TRUE(Near(img.At(b.x, b.y), kGreen));
  ASSERT_TRUE(R().SetMaterial(red, Unlit(kBlue)));
  img = shoot({red, green});
  EXPECT_TRUE(Near(img.At(a.x, a.y), kBlue));
}

TEST_F(GlScene, SunLightsFacesTowardsItAndShadowsDarkenTheGround) {
  const MeshId ground = R().CreateMesh(primitives::Plane(60, 60));
  Material grey;
  grey.baseColor = Color{0.8f, 0.8f, 0.8f, 1};
  const MaterialId mat = R().CreateMaterial(grey);
  Camera cam;
  cam.position = Vec3(0, 12, -12);
  cam.rotation = math::LookRotation(Vec3(0, -12, 12));
  const Vec3 shadowSpot(3, 0, 0), litSpot(-4, 0, 0);  // sun from the -x side, 45 degrees up
  const glm::ivec2 inShadow = PixelOf(cam, S(), shadowSpot), inSun = PixelOf(cam, S(), litSpot);
  for (ShadowTechnique t : {ShadowTechnique::Map, ShadowTechnique::Blob}) {
    SCOPED_TRACE(t == ShadowTechnique::Map ? "shadow map" : "blob");
    Environment env = testing::PlainEnvironment();
    env.sun.direction = glm::normalize(Vec3(1, -1, 0));
    env.shadows.enabled = true;
    env.shadows.technique = t;
    env.shadows.followCamera = false;
    env.shadows.focus = Vec3(0);
    R().SetEnvironment(env);
    EXPECT_EQ(R().ActiveShadowTechnique(), t);
    const Image img = Frame([&](Renderer& r) {
      r.AddCamera(cam);
      r.DrawMesh(ground, Mat4(1.0f), mat, DrawOptions{false, 1});
      r.DrawMesh(box_, At({0, 3, 0}, Vec3(2)), mat);
      r.DrawBlobShadow(shadowSpot, 1.5f);
    });
    const Color dark = img.At(inShadow.x, inShadow.y), lit = img.At(inSun.x, inSun.y);
    EXPECT_LT(dark.r, lit.r - 0.15f) << "shadow " << Str(dark) << " vs sun " << Str(lit);
  }
  // Lit faces: the box's -x side faces the sun, its +x side does not.
  Environment env = testing::PlainEnvironment();
  env.sun.direction = glm::normalize(Vec3(1, -1, 0));
  R().SetEnvironment(env);
  Camera front = BlackBackground();
  front.position = Vec3(0, 0, -6);
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(front);
    r.DrawMesh(box_, At({-1.2f, 0, 0}), mat);
    r.DrawMesh(box_, At({1.2f, 0, 0}), mat);
  });
  // Both boxes show their -z face (not sunlit) -- same shade, ambient only.
  const glm::ivec2 l = PixelOf(front, S(), {-1.2f, 0, -0.5f}), rr = PixelOf(front, S(), {1.2f, 0, -0.5f});
  EXPECT_TRUE(Near(img.At(l.x, l.y), img.At(rr.x, rr.y), 0.02f));
  EXPECT_GT(img.At(l.x, l.y).r, 0.2f);  // ambient keeps shaded faces readable
}

TEST_F(GlScene, CamerasDrawInDepthOrderIntoTheirViewports) {
  Camera main = BlackBackground();
  main.background = kGreen;
  main.depth = 1;
  Camera under = BlackBackground();
  under.background = kRed;
  under.depth = 0;  // submitted second, drawn first
  Camera mirror = BlackBackground();
  mirror.background = kBlue;
  mirror.viewport = Rect{0.75f, 0.75f, 0.25f, 0.25f};
  mirror.depth = 2;
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(main);
    r.AddCamera(under);
    r.AddCamera(mirror);
  });
  EXPECT_TRUE(Near(img.At(kWidth / 2, kHeight / 2), kGreen));
  EXPECT_TRUE(Near(img.At(kWidth - 5, 5), kBlue));           // top right
  EXPECT_TRUE(Near(img.At(kWidth * 3 / 4 - 3, 5), kGreen));  // just left of the inset
  EXPECT_EQ(R().Stats().cameras, 2);  // `under` is covered whole by `main`: not drawn at all
}

TEST_F(GlScene, AdditiveParticlesBrightenTheirSpot) {
  EmitterSettings s;
  s.rate = 0;
  s.speedMin = s.speedMax = 0;
  s.gravity = Vec3(0);
  s.sizeStart = s.sizeEnd = 1.0f;
  s.colorStart = s.colorMid = s.colorEnd = Color{1, 0.6f, 0.2f, 1};
  s.blend = ParticleBlend::Additive;
  // Fog by the distance from the camera: 4 m away, wherever the camera
  // stands, the flame is clear of it.
  Environment e = testing::PlainEnvironment();
  e.fog.enabled = true;
  e.fog.start = 20;
  e.fog.end = 60;
  e.fog.color = Color{0, 0, 0, 1};
  R().SetEnvironment(e);
  for (const Vec3 eye : {Vec3(0), Vec3(300, 20, -500)}) {
    SCOPED_TRACE("camera at x " + std::to_string(eye.x));
    ParticleEmitter flame(s);
    flame.SetPose(eye + Vec3(0, 0, 4), Quat(1, 0, 0, 0));
    flame.Burst(8);
    Camera cam = BlackBackground();
    cam.position = eye;
    const Image img = Frame([&](Renderer& r) {
      r.AddCamera(cam);
      r.DrawParticles(flame);
    });
    const Color c = img.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(c.r, 0.9f) << Str(c);  // eight layers added up
    EXPECT_LT(img.At(5, 5).r, 0.05f);
    EXPECT_EQ(R().Stats().particles, 8);
  }
}

TEST_F(GlScene, DemoSceneLooksLikeADayRaceInFewDrawCalls) {
  R().SetEnvironment(Environment{});
  ASSERT_TRUE(DrawDemoScene(R(), 3.0f));
  Image img;
  ASSERT_TRUE(R().Capture(img));
  if (const char* dir = std::getenv("KV_RENDER_SHOTS")) WritePng(std::string(dir) + "/demo.png", img);
  const Color sky = img.At(kWidth / 2, 2);
  EXPECT_GT(sky.b, sky.r + 0.2f) << Str(sky);  // blue sky up top
  const Color grass = img.At(kWidth - 10, kHeight * 2 / 5);
  EXPECT_GT(grass.g, grass.b + 0.2f) << Str(grass);  // green grass at the side
  const FrameStats& st = R().Stats();
  EXPECT_GT(st.meshesVisible, 50);
  EXPECT_LT(st.drawCalls, st.meshesVisible);  // instanced batches
}

TEST_F(GlScene, ALongGroundDrawsOnlyTheSectionsInViewAndLeavesNoHoles) {
  // 600 m of ground moved 100 m along z; the camera stands in its middle looking along it.
  const MeshData ground = primitives::Plane(600, 600, 60);
  const MeshId mesh = R().CreateMesh(ground);
  const MaterialId red = R().CreateMaterial(Unlit(kRed));
  Camera cam = BlackBackground();
  cam.position = {0, 2, 60};
  cam.farClip = 1000;
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(cam);
    r.DrawMesh(mesh, At({0, 0, 100}), red);
  });
  // Every pixel between the bottom edge and the ground's far end is ground.
  const int farRow = PixelOf(cam, S(), {0, 0, 400}).y;
  for (int y = farRow + 2; y < kHeight; ++y)
    for (int x = kWidth / 4; x < kWidth * 3 / 4; x += 8) ASSERT_TRUE(Near(img.At(x, y), kRed)) << x << ", " << y;
  // What lies behind the camera is not sent; past the near field, neighbouring
  // sections go as one range (about one per row of squares across the view).
  EXPECT_LT(R().Stats().triangles, static_cast<int64_t>(ground.TriangleCount()) * 3 / 4);
  EXPECT_LE(R().Stats().drawCalls, 22);
  R().DestroyMesh(mesh);
}

// A row of boxes every 8 m along z, one piece each.
MeshData BoxRow(float length, const Vec3& size, const Color& color) {
  MeshData row;
  for (float z = 4; z < length; z += 8) {
    row.pieces.push_back({static_cast<uint32_t>(row.indices.size()), Vec3(0, 0, z)});
    row.Append(primitives::Box(size), At({0, 0.5f, z}));
  }
  row.SetColor(color);
  return row;
}

TEST_F(GlScene, LevelsOfDetailTakeOverAtTheirDistanceAndOnlyOneIsDrawn) {
  const MaterialId plain = R().CreateMaterial(Unlit({1, 1, 1, 1}));
  MeshData box = primitives::Box({1, 1, 1}), wideBox = primitives::Box({1.4f, 1, 1.4f});
  box.SetColor(kRed);
  wideBox.SetColor(kGreen);
  struct Case {
    const char* what;
    MeshData near, far;  // red, and green a little wider
    Vec3 target;         // the box looked at
    float offset;        // metres the camera's distance reads less than the camera's x
  };
  const Case cases[] = {{"a whole mesh, by its box", box, wideBox, {0, 0.5f, 0}, 0.5f},
                        {"a row sectioned by pieces, by its squares", BoxRow(400, {1, 1, 1}, kRed),
                         BoxRow(400, {1.4f, 1, 1.4f}, kGreen), {0, 0.5f, 100}, 0.0f}};
  for (const Case& c : cases) {
    const MeshId near = R().CreateMesh(c.near), far = R().CreateMesh(c.far);
    ASSERT_TRUE(R().SetMeshLod(near, far, 100.0f)) << c.what;
    EXPECT_FALSE(R().SetMeshLod(far, near, 50.0f)) << c.what << ": a loop";
    for (const float x : {40.0f, 95.0f, 105.0f, 250.0f}) {
      Camera cam = BlackBackground();
      cam.position = c.target - Vec3(x, 0, 0);  // on the side, looking along +x at the target
      cam.rotation = math::FromEuler({0, 90, 0});
      cam.fieldOfView = 3;
      cam.farClip = 1000;
      const Image img = Frame([&](Renderer& r) {
        r.AddCamera(cam);
        r.DrawMesh(near, Mat4(1.0f), plain);
      });
      const bool nearLevel = x - c.offset < 100.0f;
      const glm::ivec2 centre = PixelOf(cam, S(), c.target);
      const Color seen = img.At(centre.x, centre.y);
      EXPECT_TRUE(Near(seen, nearLevel ? kRed : kGreen)) << c.what << " from " << x << " m: " << Str(seen);
      // Beside the red box, where only the wider green one reaches: nothing.
      const glm::ivec2 side = PixelOf(cam, S(), c.target + Vec3(0, 0, 0.62f));
      if (nearLevel) {
        EXPECT_TRUE(Near(img.At(side.x, side.y), kBlack)) << c.what << " from " << x << " m: both drawn";
      }
    }
    R().DestroyMesh(near);
    R().DestroyMesh(far);
  }
}

TEST(GlDialects, Essl300ShadersRenderTheSame) {
  DeviceSettings s;
  s.width = 160;
  s.height = 90;
  s.offscreen = true;
  s.vsync = false;
  s.shaderDialect = ShaderDialect::Essl300;
  auto r = Renderer::Create(s);
  if (!r) GTEST_SKIP() << "no offscreen GL, or no GLSL ES 3.00 support on this desktop driver";
  r->SetEnvironment(Environment{});
  ASSERT_TRUE(DrawDemoScene(*r, 1.0f));
  const MeshId box = r->CreateMesh(primitives::Box({1, 1, 1}));
  const MaterialId red = r->CreateMaterial(Unlit(kRed));
  r->SetEnvironment(testing::PlainEnvironment());
  r->BeginFrame();
  r->AddCamera(Camera{});
  r->DrawMesh(box, At({0, 0, 4}), red);
  ASSERT_TRUE(r->EndFrame());
  Image img;
  ASSERT_TRUE(r->Capture(img));
  EXPECT_TRUE(Near(img.At(80, 45), kRed));
  EXPECT_TRUE(Near(img.At(80, 89), r->GetEnvironment().sky.horizon));
}

}  // namespace
}  // namespace kv::render
