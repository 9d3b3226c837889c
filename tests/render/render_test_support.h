// Shared bits of the render tests: an offscreen GL renderer per suite
// (skipped when the offscreen driver is missing), plain materials and
// pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/render/renderer.h"

namespace kv::render::testing {

inline bool Near(const Color& a, const Color& b, float tol = 0.04f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

inline std::string Str(const Color& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

inline Material Unlit(const Color& c) {
  Material m;
  m.baseColor = c;
  m.lit = false;
  return m;
}

// Lighting that makes pixel checks simple: no fog, no shadows, a sky of
// two very different colours and no sun halo.
inline Environment PlainEnvironment() {
  Environment e;
  e.fog.enabled = false;
  e.shadows.enabled = false;
  e.sky.horizon = Color{0.9f, 0.8f, 0.7f, 1};
  e.sky.zenith = Color{0.1f, 0.2f, 0.9f, 1};
  e.sky.sunGlow = 0.0f;
  return e;
}

inline Mat4 At(const Vec3& p, const Vec3& scale = Vec3(1.0f)) {
  Mat4 m(1.0f);
  m[0][0] = scale.x;
  m[1][1] = scale.y;
  m[2][2] = scale.z;
  m[3] = Vec4(p, 1.0f);
  return m;
}

// Pixel (column, row from the top) of a world point seen by `cam` on a
// target of `size`.
inline glm::ivec2 PixelOf(const Camera& cam, Size size, const Vec3& world) {
  const CameraMatrices m = ComputeMatrices(cam, ViewportAspect(cam, size));
  const Vec3 v = WorldToViewport(m, world);
  return {static_cast<int>(v.x * size.width), static_cast<int>((1.0f - v.y) * size.height)};
}

class GlRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  static void SetUpTestSuite() {
    DeviceSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.offscreen = true;
    s.vsync = false;
    renderer_ = Renderer::Create(s).release();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context (SDL offscreen driver or EGL missing); see the log";
    renderer_->SetEnvironment(PlainEnvironment());
  }

  Renderer& R() { return *renderer_; }

  // One frame: `submit` adds cameras and draws; returns the capture.
  Image Frame(const std::function<void(Renderer&)>& submit) {
    R().BeginFrame();
    submit(R());
    EXPECT_TRUE(R().EndFrame());
    Image img;
    EXPECT_TRUE(R().Capture(img));
    EXPECT_EQ(img.width, kWidth);
    EXPECT_EQ(img.height, kHeight);
    return img;
  }

  static inline Renderer* renderer_ = nullptr;
};

}  // namespace kv::render::testing
