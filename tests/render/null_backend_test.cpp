// The null backend: the whole renderer API with no video, GL or display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "render/demo_scene.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"
#include "render_test_support.h"

namespace kv::render {
namespace {

// Each test builds its own renderer here, so handles, materials and frame statistics never carry
// over from one test to the next.
std::unique_ptr<Renderer> NullRenderer() {
  DeviceSettings s;
  s.backend = Backend::Null;
  s.width = 1280;
  s.height = 720;
  return Renderer::Create(s);
}

TEST(NullBackend, RunsAWholeSceneWithoutTouchingVideo) {
  // The video state is recorded rather than assumed to be off, because another test in the same
  // process may have started it. The last check compares against this value.
  const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  auto r = NullRenderer();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetBackend(), Backend::Null);
  EXPECT_EQ(r->NativeWindow(), nullptr);
  // The scene is drawn twice, yet one camera is expected below: the counters describe a frame, not
  // a running total.
  for (float t : {0.5f, 2.0f}) EXPECT_TRUE(DrawDemoScene(*r, t));
  const FrameStats& st = r->Stats();
  EXPECT_EQ(st.cameras, 1);
  EXPECT_GT(st.meshesVisible, 50);
  EXPECT_LT(st.meshesVisible, st.meshesSubmitted);  // culling ran
  EXPECT_GT(st.uiQuads, 5);
  // Visible meshes and UI quads are counted although nothing is drawn, so culling and UI layout
  // can be checked without a GPU.
  EXPECT_EQ(st.drawCalls, 0);
  Image img;
  // There are no pixels to read back, so Capture must report failure, while the window and size
  // calls that follow still succeed.
  EXPECT_FALSE(r->Capture(img));
  EXPECT_TRUE(r->SetFullscreen(true));
  EXPECT_TRUE(r->SetRenderSize(Size{640, 360}));
  EXPECT_EQ(r->RenderSize(), (Size{640, 360}));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, videoBefore);
}

TEST(NullBackend, ResourcesAreValidatedAsOnTheGpu) {
  auto r = NullRenderer();
  MeshData broken = primitives::Box({1, 1, 1});
  // The index points far past the vertices of a box. CreateMesh has to notice this itself and
  // return a handle that tests as false.
  broken.indices[0] = 12345;
  EXPECT_FALSE(r->CreateMesh(broken));
  EXPECT_FALSE(r->CreateTexture(Image{}));
  EXPECT_FALSE(r->LoadTexture("no/such/file.png"));

  MeshData twoSlots = primitives::Box({1, 1, 1});
  // The appended sphere gets a slot of its own, which is where the slot count of 2 comes from.
  twoSlots.Append(primitives::Sphere(1), Mat4(1.0f), true);
  const MeshId mesh = r->CreateMesh(twoSlots);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(r->MeshSlotCount(mesh), 2);
  EXPECT_NEAR(r->MeshBounds(mesh).max.y, 1.0f, 1e-5f);
  r->DestroyMesh(mesh);
  // A handle kept after its mesh is destroyed must still be answered, here with zero slots.
  EXPECT_EQ(r->MeshSlotCount(mesh), 0);

  const MaterialId m = r->CreateMaterial(Material{});
  Material red;
  red.baseColor = Color{1, 0, 0, 1};
  EXPECT_TRUE(r->SetMaterial(m, red));
  EXPECT_EQ(r->GetMaterial(m)->baseColor, red.baseColor);
  // Once destroyed, the id reads as null and refuses updates; SetMaterial must not bring the
  // material back under the old id.
  r->DestroyMaterial(m);
  EXPECT_EQ(r->GetMaterial(m), nullptr);
  EXPECT_FALSE(r->SetMaterial(m, red));
}

TEST(NullBackend, CullsByFrustumAndLayer) {
  auto r = NullRenderer();
  const MeshId box = r->CreateMesh(primitives::Box({1, 1, 1}));
  const MaterialId mat = r->CreateMaterial(Material{});
  Camera cam;
  // The mask keeps bit 0 alone. Draws with default options pass it, and the one that gives 2 in
  // its options does not.
  cam.cullingMask = 1;
  r->BeginFrame();
  r->AddCamera(cam);
  r->DrawMesh(box, testing::At({0, 0, 5}), mat);                        // seen
  r->DrawMesh(box, testing::At({0, 0, -5}), mat);                       // behind
  r->DrawMesh(box, testing::At({0, 0, 5}), mat, DrawOptions{true, 2});  // other layer
  r->DrawMesh(MeshId{999}, testing::At({0, 0, 5}), mat);                // stale handle
  ASSERT_TRUE(r->EndFrame());
  // Submitted counts every DrawMesh call, even the one with an unknown mesh handle. Visible counts
  // what is left after culling: 4 go in, 1 stays.
  EXPECT_EQ(r->Stats().meshesSubmitted, 4);
  EXPECT_EQ(r->Stats().meshesVisible, 1);
}

// The lower camera is skipped when two things hold together: the upper viewport contains the whole
// of the lower one, and its clear mode repaints the colour (Sky or Color). With Depth or None the
// lower picture shows through, so both must be drawn.
TEST(NullBackend, ACameraCoveredByALaterOneIsNotDrawn) {
  auto r = NullRenderer();
  const MeshId box = r->CreateMesh(primitives::Box({1, 1, 1}));
  const MaterialId mat = r->CreateMaterial(Material{});
  struct Case {
    const char* what;
    Rect underViewport;
    Rect topViewport;
    ClearMode topClear;
    int drawn;
  };
  const Rect whole{0, 0, 1, 1};
  // In the last row the lower camera spans x 0 to 0.6 and the upper one 0.5 to 1. The strip from 0
  // to 0.5 stays in view, so both cameras count.
  const Case cases[] = {
      {"a full-screen camera over another", whole, whole, ClearMode::Sky, 1},
      {"a flat colour repaints as well", whole, whole, ClearMode::Color, 1},
      {"an inset under a full-screen camera", Rect{0.7f, 0.7f, 0.2f, 0.2f}, whole, ClearMode::Sky, 1},
      {"an overlay keeps what is under it", whole, whole, ClearMode::Depth, 2},
      {"an overlay that clears nothing", whole, whole, ClearMode::None, 2},
      {"a mirror inset covers a part only", whole, Rect{0.36f, 0.8f, 0.28f, 0.17f}, ClearMode::Sky, 2},
      {"a top camera reaching only partly over", Rect{0, 0, 0.6f, 1}, Rect{0.5f, 0, 0.5f, 1}, ClearMode::Sky, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera under, top;
    under.viewport = c.underViewport;
    under.depth = 0;
    top.viewport = c.topViewport;
    top.clear = c.topClear;
    top.depth = 1;
    r->BeginFrame();
    r->AddCamera(top);  // submitted first, drawn last
    r->AddCamera(under);
    r->DrawMesh(box, testing::At({0, 0, 5}), mat);
    ASSERT_TRUE(r->EndFrame());
    EXPECT_EQ(r->Stats().cameras, c.drawn);
    // Visibility is counted per camera: the one box counts twice when both cameras are drawn.
    EXPECT_EQ(r->Stats().meshesVisible, c.drawn);  // the covered camera culled nothing either
  }
}

TEST(NullBackend, MeasuresTextLikeTheGlBackend) {
  auto r = NullRenderer();
  const Vec2 size = r->MeasureText("Ærø Ünïcødé çñ ß", 24);
  EXPECT_GT(size.x, 100.0f);
  EXPECT_GT(size.y, 20.0f);
  EXPECT_GT(r->MeasureText("Ærø Ünïcødé çñ ß", 24, true).x, size.x * 0.99f);
  const Vec2 twoLines = r->MeasureText("Ærø\nÜnïcødé çñ ß", 24);
  // The line break must add a second line of height. The width is that of the widest line, so it
  // falls below the width of the same words on one line.
  EXPECT_GT(twoLines.y, size.y * 1.8f);
  EXPECT_LT(twoLines.x, size.x);
}

}  // namespace
}  // namespace kv::render
