// The 2D pass and captures on the offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/image_io.h"
#include "render_test_support.h"
#include "support/temp_dir.h"

namespace kv::render {
namespace {

using testing::Near;
using testing::Str;

const Color kBlack{0, 0, 0, 1}, kMagenta{1, 0, 1, 1}, kYellow{1, 1, 0, 1};

class GlUi : public testing::GlRenderTest {
 protected:
  Camera Black() const {
    Camera c;
    c.clear = ClearMode::Color;
    c.background = kBlack;
    return c;
  }
  // Row counted from the bottom, as UI coordinates are.
  static Color FromBottom(const Image& img, int x, int y) { return img.At(x, img.height - 1 - y); }
};

TEST_F(GlUi, QuadsUseBottomLeftPixelsAndPaintInOrder) {
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    r.DrawRect(Rect{10, 10, 20, 20}, kMagenta);
    r.DrawRect(Rect{20, 20, 20, 20}, kYellow);  // later draws on top
    UiQuad spun;
    spun.rect = Rect{200, 100, 40, 10};
    spun.tint = kYellow;
    spun.rotation = 90;  // about its centre: now 10 wide, 40 tall
    r.DrawQuad(spun);
  });
  EXPECT_TRUE(Near(FromBottom(img, 12, 12), kMagenta)) << Str(FromBottom(img, 12, 12));
  EXPECT_TRUE(Near(FromBottom(img, 25, 25), kYellow));
  EXPECT_TRUE(Near(FromBottom(img, 12, 12 + 140), kBlack));  // nothing at the top-left
  EXPECT_TRUE(Near(FromBottom(img, 220, 120), kYellow));     // rotated quad reaches up
  EXPECT_TRUE(Near(FromBottom(img, 236, 105), kBlack));      // and no longer sideways
}

TEST_F(GlUi, PanelsHaveRoundCornersABorderAndTextures) {
  PanelStyle style;
  style.fill = Color{0, 0, 1, 1};
  style.border = Color{1, 1, 1, 1};
  style.borderWidth = 4;
  style.radius = 20;
  style.shadow.a = 0;
  Image checker = SolidImage(4, 4, kYellow);
  const TextureId tex = R().CreateTexture(checker);
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    r.DrawPanel(Rect{40, 40, 120, 80}, style);
    r.DrawImage(Rect{200, 40, 30, 30}, tex, Color{1, 1, 1, 1});
  });
  EXPECT_TRUE(Near(FromBottom(img, 100, 80), style.fill));  // inside
  EXPECT_TRUE(Near(FromBottom(img, 100, 41), style.border)) << Str(FromBottom(img, 100, 41));
  EXPECT_TRUE(Near(FromBottom(img, 41, 41), kBlack));  // the rounded-off corner
  EXPECT_TRUE(Near(FromBottom(img, 215, 55), kYellow));
}

TEST_F(GlUi, AccentedTextRendersInsideItsRectangle) {
  const std::string text = "Ærø Ünïcødé çñ ß";
  const Vec2 size = R().MeasureText(text, 24, true);
  ASSERT_GT(size.x, 0.0f);
  const Rect box{20, 60, 280, 60};
  TextStyle style;
  style.size = 24;
  style.bold = true;
  style.hAlign = HAlign::Center;
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    r.DrawText(text, box, style);
  });
  int lit = 0, outside = 0, minX = kWidth, maxX = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (img.At(x, y).r < 0.5f) continue;
      const int fromBottom = kHeight - 1 - y;
      const bool in = x >= box.x && x < box.x + box.w && fromBottom >= box.y && fromBottom < box.y + box.h;
      ++(in ? lit : outside);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  EXPECT_GT(lit, 200);
  EXPECT_EQ(outside, 0);
  // Centred: as much room on both sides, and about as wide as measured.
  EXPECT_NEAR((minX - box.x) - (box.x + box.w - 1 - maxX), 0, 6);
  EXPECT_NEAR(maxX - minX + 1, size.x, 6);
  EXPECT_GE(R().Stats().textCacheEntries, 1);
}

TEST_F(GlUi, CaptureIsWrittenAsAPngThatReadsBack) {
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    r.DrawRect(Rect{0, 0, 10, 10}, kMagenta);
  });
  const kvtest::TempDir folder("render-capture");
  const std::filesystem::path path = folder.File("capture.png");
  ASSERT_TRUE(WritePng(path.string(), img));
  EXPECT_GT(std::filesystem::file_size(path), 100u);
  Image back;
  ASSERT_TRUE(LoadImage(path.string(), back));
  EXPECT_EQ(back.width, img.width);
  EXPECT_EQ(back.height, img.height);
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_TRUE(Near(back.At(2, kHeight - 3), kMagenta));  // bottom-left corner, top row first
}

TEST_F(GlUi, WindowPointsMapToUiPixels) {
  // The window matches the render target here: a straight flip of y.
  const Vec2 p = R().WindowToRender(Vec2(10, 0));
  EXPECT_NEAR(p.x, 10.0f, 1e-3f);
  EXPECT_NEAR(p.y, static_cast<float>(kHeight), 1e-3f);
}

}  // namespace
}  // namespace kv::render
