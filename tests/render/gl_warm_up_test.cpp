// The warm-up between frames: what it was given is compiled before the
// frame that shows it, and that frame looks as it would have without it.
#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "render_test_support.h"

namespace kv::render {
namespace {

using testing::At;
using testing::Unlit;

const Color kRed{1, 0, 0, 1};

// A renderer of its own: the suite's would already hold programs other
// tests compiled.
std::unique_ptr<Renderer> FreshRenderer() {
  DeviceSettings s;
  s.width = 160;
  s.height = 90;
  s.offscreen = true;
  s.vsync = false;
  return Renderer::Create(s);
}

Image Checker() {
  Image img;
  img.width = img.height = 4;
  img.rgba.resize(4 * 4 * 4);
  for (int i = 0; i < 16; ++i) {
    const uint8_t v = ((i + i / 4) % 2) ? 255 : 40;
    img.rgba[i * 4 + 0] = v, img.rgba[i * 4 + 1] = 255 - v, img.rgba[i * 4 + 2] = 90, img.rgba[i * 4 + 3] = 255;
  }
  return img;
}

TEST(GlWarmUp, TheFrameAfterCompilesNothingItWasGivenAndLooksTheSame) {
  auto r = FreshRenderer();
  if (!r) GTEST_SKIP() << "no offscreen GL context";
  r->SetEnvironment(testing::PlainEnvironment());
  const MeshId box = r->CreateMesh(primitives::Box({1, 1, 1}));
  const MeshId ball = r->CreateMesh(primitives::Sphere(0.6f, 16, 12));
  const TextureId checker = r->CreateTexture(Checker());
  const MaterialId red = r->CreateMaterial(Unlit(kRed));
  Material litTextured;
  litTextured.texture = checker;
  const MaterialId lit = r->CreateMaterial(litTextured);
  Material glassy = Unlit(Color{0.2f, 0.4f, 1.0f, 0.5f});
  glassy.transparent = true;
  const MaterialId glass = r->CreateMaterial(glassy);
  Material unlitTextured = Unlit(Color{1, 1, 1, 1});
  unlitTextured.texture = checker;
  const MaterialId painted = r->CreateMaterial(unlitTextured);

  EmitterSettings glow;
  glow.blend = ParticleBlend::Additive;
  glow.rate = 0;
  glow.sizeStart = glow.sizeEnd = 0.8f;
  ParticleEmitter sparks(glow);
  sparks.SetPose(Vec3(0.8f, 0.3f, 3), Quat(1, 0, 0, 0));
  sparks.Burst(20);

  // The red box is in the warm-up too: its pixel must not stay in the corner.
  const MaterialId warmed[] = {red, lit, glass};
  for (MaterialId m : warmed) r->WarmUpMesh(box, std::span<const MaterialId>(&m, 1));
  r->WarmUpMesh(MeshId{0xfffff}, std::span<const MaterialId>(&red, 1));  // unknown: left out
  r->WarmUpParticles(glow);
  ASSERT_TRUE(r->WarmUp());

  auto frame = [&](bool withBall, Image& out) {
    r->BeginFrame();
    r->AddCamera(Camera{});
    r->DrawMesh(box, At({-1.2f, 0, 4}), red);
    r->DrawMesh(box, At({0, 0, 5}), lit);
    r->DrawMesh(box, At({1.2f, 0, 4}), glass);
    r->DrawParticles(sparks);
    if (withBall) r->DrawMesh(ball, At({0, -1, 3}), painted);
    const bool ok = r->EndFrame();
    EXPECT_TRUE(r->Capture(out));
    return ok;
  };
  Image first, again;
  ASSERT_TRUE(frame(false, first));
  EXPECT_EQ(r->Stats().programsBuilt, 0) << "a program was compiled for something warmed up";
  EXPECT_GT(r->Stats().drawCalls, 3);
  ASSERT_TRUE(frame(false, again));
  EXPECT_TRUE(first.rgba == again.rgba) << "the frame after the warm-up differs from the same frame later";

  // What was not warmed is still compiled where it is first drawn: the count sees it.
  Image withBall;
  ASSERT_TRUE(frame(true, withBall));
  EXPECT_GT(r->Stats().programsBuilt, 0);

  // An empty queue draws nothing, and each warm-up empties the queue.
  EXPECT_TRUE(r->WarmUp());
}

}  // namespace
}  // namespace kv::render
