// The 2D pass and captures on the offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/font_library.h"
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

// Texts are drawn glyph by glyph from the atlas: the glyphs of a layout put
// together must be the whole-string rasterizer's coverage, pixel for pixel,
// for every face, size, alignment and accent the game uses.
TEST(TextLayout, GlyphsComposeTheWholeStringCoverage) {
  FontLibrary fonts("DejaVu Sans");
  if (!fonts.Available()) GTEST_SKIP() << "no DejaVu Sans";
  struct Case {
    const char* text;
    float size;
    bool bold;
    HAlign align;
  };
  const Case cases[] = {
      {"Pos : 1 / 5", 26, true, HAlign::Left},
      {"Time Taken: 00:03:10", 18, false, HAlign::Left},
      {"WAVE To jig", 40, true, HAlign::Left},
      {"Straße Ærø çñ ß … ◀ ▶ − ‹ ›", 22, false, HAlign::Left},
      {"¡Ganaste!\nMeilleur temps: 1:05.43\nNão", 20, true, HAlign::Center},
      {"Hjælp\nåben", 31, false, HAlign::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Image whole;
    ASSERT_TRUE(fonts.Render(c.text, c.size, c.bold, c.align, whole));
    TextLayout layout;
    ASSERT_TRUE(fonts.Layout(c.text, c.size, c.bold, c.align, layout));
    ASSERT_EQ(layout.width, whole.width);
    ASSERT_EQ(layout.height, whole.height);
    std::vector<int> composed(static_cast<size_t>(whole.width) * whole.height, 0);
    for (const TextLayout::Placed& g : layout.glyphs) {
      const GlyphBitmap* b = fonts.Glyph(g.glyph);
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->width, g.width);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
          const int px = g.x + x, py = g.y + y;
          if (px < 0 || py < 0 || px >= whole.width || py >= whole.height) continue;
          int& d = composed[static_cast<size_t>(py) * whole.width + px];
          d = std::max(d, static_cast<int>(b->alpha[static_cast<size_t>(y) * b->width + x]));
        }
    }
    int differing = 0;
    for (int y = 0; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x) {
        const int want = whole.rgba[(static_cast<size_t>(y) * whole.width + x) * 4 + 3];
        differing += std::abs(want - composed[static_cast<size_t>(y) * whole.width + x]) > 2;
      }
    EXPECT_EQ(differing, 0);
  }
}

// A letter with an accent above the ascent (Ü) keeps the line's baseline;
// a code point the face lacks, or broken UTF-8, is the face's missing-glyph
// box inside the measured width, never a gap or a crash.
TEST(TextLayout, TallAccentsKeepTheBaselineAndMissingGlyphsShowABox) {
  FontLibrary fonts("DejaVu Sans");
  if (!fonts.Available()) GTEST_SKIP() << "no DejaVu Sans";
  TextLayout plain, accented;
  ASSERT_TRUE(fonts.Layout("nn", 28, true, HAlign::Left, plain));
  ASSERT_TRUE(fonts.Layout("Ün", 28, true, HAlign::Left, accented));
  ASSERT_EQ(plain.glyphs.size(), 2u);
  ASSERT_EQ(accented.glyphs.size(), 2u);
  EXPECT_EQ(accented.glyphs[1].y, plain.glyphs[1].y);
  EXPECT_EQ(accented.glyphs[1].y + accented.glyphs[1].height, plain.glyphs[1].y + plain.glyphs[1].height);
  // U+4E2D (no CJK in the face), a cut two-byte sequence, a cut four-byte one.
  for (const std::string& text : {std::string("A\xE4\xB8\xAD" "B"), std::string("A\xC3" "B"), std::string("\xF0\x9F")}) {
    SCOPED_TRACE(text);
    TextLayout l;
    ASSERT_TRUE(fonts.Layout(text, 24, false, HAlign::Left, l));
    const Vec2 size = fonts.Measure(text, 24, false);
    EXPECT_EQ(l.width, static_cast<int>(size.x));
    ASSERT_GE(l.glyphs.size(), 1u);
    for (const TextLayout::Placed& g : l.glyphs) {
      EXPECT_GE(g.x, 0);
      EXPECT_LE(g.x + g.width, l.width);
    }
  }
}

// A menu's worth of panels (shadows, borders, a translucent fill) and texts
// takes a few draws, keeps the painter's order where things overlap, and
// shows the shadow through the fill as two layers would.
TEST_F(GlUi, PanelsAndTextsBatchButKeepTheirOrder) {
  PanelStyle panel;
  panel.fill = Color{0.2f, 0.3f, 0.8f, 0.8f};
  panel.shadow = Color{0, 0, 0, 0.5f};
  panel.shadowSize = 6;
  panel.shadowOffset = Vec2(0, -4);
  panel.borderWidth = 2;
  TextStyle text;
  text.size = 14;
  text.bold = true;
  text.hAlign = HAlign::Center;
  text.shadow = Color{0, 0, 0, 0.5f};
  PanelStyle cover = panel;
  cover.fill = kYellow;
  cover.shadow.a = 0;
  cover.borderWidth = 0;
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    for (int i = 0; i < 4; ++i) {
      r.DrawPanel(Rect{10.0f + i * 75, 100, 65, 50}, panel);
      r.DrawText("Zoë " + std::to_string(i), Rect{10.0f + i * 75, 100, 65, 50}, text);
    }
    r.DrawText("Søren", Rect{10, 20, 120, 40}, text);
    r.DrawPanel(Rect{60, 10, 120, 60}, cover);  // on top of the text's right half
    r.DrawRect(Rect{200, 20, 40, 40}, kMagenta);
  });
  EXPECT_LE(R().Stats().drawCalls, 6);
  // The middle of a panel: its fill over the shadow over black.
  const float a = panel.fill.a + panel.shadow.a * (1 - panel.fill.a);
  const Color expected{panel.fill.r * panel.fill.a / a * a, panel.fill.g * panel.fill.a / a * a,
                       panel.fill.b * panel.fill.a / a * a, 1};
  EXPECT_TRUE(Near(FromBottom(img, 42, 112), expected)) << Str(FromBottom(img, 42, 112));
  // The cover panel hides what was drawn under it; the text's left part shows.
  EXPECT_TRUE(Near(FromBottom(img, 100, 40), kYellow)) << Str(FromBottom(img, 100, 40));
  int lit = 0;
  for (int y = 25; y < 55; ++y)
    for (int x = 10; x < 58; ++x) lit += FromBottom(img, x, y).r > 0.6f && FromBottom(img, x, y).b > 0.6f;
  EXPECT_GT(lit, 20);
  EXPECT_TRUE(Near(FromBottom(img, 220, 40), kMagenta));
}

// A text with a shadow is drawn as one picture of its letters over their
// shadow: with a shadow too faint to show, the letters land on the same
// pixels as a text without one, tall accents and descenders included.
TEST_F(GlUi, TextsWithShadowsKeepTheirLetters) {
  TextStyle plain;
  plain.size = 28;
  plain.bold = true;
  plain.hAlign = HAlign::Center;
  TextStyle shadowed = plain;
  shadowed.shadow = Color{0, 0, 0, 1.0f / 255};
  shadowed.shadowOffset = Vec2(3, -2);
  const std::string text = "Ün ÄÖ Égalité çqy";
  const Rect box{10, 40, 300, 100};
  const Image want = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    r.DrawText(text, box, plain);
  });
  Image got;
  for (int frame = 0; frame < kUiFramesBeforePicture; ++frame)  // the last from the picture
    got = Frame([&](Renderer& r) {
      r.AddCamera(Black());
      r.DrawText(text, box, shadowed);
    });
  int lit = 0, wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      lit += want.At(x, y).r > 0.5f;
      wrong += !Near(got.At(x, y), want.At(x, y), 3.0f / 255);
    }
  EXPECT_GT(lit, 300);
  EXPECT_EQ(wrong, 0);
}

// A panel and its soft shadow as the rounded-box formula has them, composed
// over black: what every pixel of a panel shows, however it is drawn.
Color PanelOverBlack(const PanelStyle& p, const Rect& rect, Vec2 px) {
  auto roundBox = [](Vec2 q, Vec2 half, float r) {
    q = Vec2(std::abs(q.x), std::abs(q.y)) - half + Vec2(r);
    return std::hypot(std::max(q.x, 0.0f), std::max(q.y, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - r;
  };
  auto smooth = [](float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  };
  const Vec2 half(rect.w / 2, rect.h / 2), centre(rect.x + half.x, rect.y + half.y);
  const float r = std::min({p.radius, half.x, half.y});
  Color out{0, 0, 0, 1};
  auto over = [&](const Color& c, float a) {
    out = Color{c.r * a + out.r * (1 - a), c.g * a + out.g * (1 - a), c.b * a + out.b * (1 - a), 1};
  };
  if (p.shadow.a > 0) {
    const float s = std::max(p.shadowSize, 0.5f);
    over(p.shadow, p.shadow.a * (1 - smooth(-s, s, roundBox(px - centre - p.shadowOffset, half, r))));
  }
  const float soft = std::max(p.softness, 0.5f), d = roundBox(px - centre, half, r);
  const float toBorder = p.borderWidth > 0 ? smooth(-p.borderWidth - soft, -p.borderWidth + soft, d) : 0.0f;
  const Color c{p.fill.r + (p.border.r - p.fill.r) * toBorder, p.fill.g + (p.border.g - p.fill.g) * toBorder,
                p.fill.b + (p.border.b - p.fill.b) * toBorder, p.fill.a + (p.border.a - p.fill.a) * toBorder};
  over(c, c.a * (1 - smooth(-soft, soft, d)));
  return out;
}

// Panels are drawn from pictures of their corners and edges made once: at
// whole and fractional positions, too small for straight edges, as a lone
// shadow or a square frame, every pixel still shows the rounded shape.
TEST_F(GlUi, PanelsShowTheirRoundedShapeAtAnySizeAndPosition) {
  PanelStyle hud;  // the defaults: border, feather and a soft shadow below
  PanelStyle shadowOnly = hud;
  shadowOnly.fill.a = 0;
  shadowOnly.borderWidth = 0;
  shadowOnly.shadowOffset = Vec2(6, -6);
  PanelStyle frame = hud;
  frame.radius = 0;
  frame.borderWidth = 6;
  frame.fill = Color{0.9f, 0.2f, 0.1f, 0.5f};
  frame.shadow.a = 0;
  const struct {
    const char* name;
    Rect rect;
    PanelStyle style;
  } cases[] = {
      {"whole pixels", {20, 30, 110, 80}, hud},
      {"fractional", {20.3f, 30.7f, 97.5f, 61.25f}, hud},
      {"tiny", {60.5f, 60, 12, 9}, hud},
      {"shadow alone", {40, 40, 90, 70}, shadowOnly},
      {"square frame", {30.25f, 20.5f, 150, 100}, frame},
  };
  // The first frames shade the panel as it comes, the later ones draw it
  // from its picture.
  for (const auto& c : cases)
    for (int n = 0; n < kUiFramesBeforePicture; ++n) {
      const Image img = Frame([&](Renderer& r) {
        r.AddCamera(Black());
        r.DrawPanel(c.rect, c.style);
      });
      if (n != 0 && n != kUiFramesBeforePicture - 1) continue;
      const char* pass = n == 0 ? "as it comes" : "from its picture";
      int wrong = 0;
      std::string first;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const Color want = PanelOverBlack(c.style, c.rect, Vec2(x + 0.5f, y + 0.5f));
          const Color got = FromBottom(img, x, y);
          if (Near(got, want, 3.5f / 255)) continue;
          if (!wrong++) first = std::to_string(x) + "," + std::to_string(y) + ": " + Str(got) + " for " + Str(want);
        }
      EXPECT_EQ(wrong, 0) << c.name << ", " << pass << ", first at " << first;
    }
}

// A screen of many different panels, frame after frame: past what a frame
// may prepare and past the room kept for their pictures, each still draws.
TEST_F(GlUi, ManyDifferentPanelsAllDraw) {
  PanelStyle style;
  style.fill = Color{0.2f, 0.9f, 0.3f, 1};
  // Each screen long enough for its pictures to be made on its last frame.
  constexpr int kScreen = kUiFramesBeforePicture;
  const auto rect = [](int frame, int i) {
    frame /= kScreen;
    return Rect{4.0f + (i % 8) * 39, 4.0f + (i / 8) * 29, 20.0f + (frame * 7 + i) % 13, 14.0f + (frame + i) % 11};
  };
  for (int frame = 0; frame < 8 * kScreen; ++frame) {
    const Image img = Frame([&](Renderer& r) {
      r.AddCamera(Black());
      for (int i = 0; i < 48; ++i) r.DrawPanel(rect(frame, i), style);
    });
    if (frame % (3 * kScreen) != 3 * kScreen - 1) continue;
    for (int i = 0; i < 48; ++i) {
      const Rect b = rect(frame, i);
      const Color mid = FromBottom(img, static_cast<int>(b.x + b.w / 2), static_cast<int>(b.y + b.h / 2));
      EXPECT_TRUE(Near(mid, style.fill)) << "frame " << frame << ", panel " << i << ": " << Str(mid);
    }
  }
}

// Texts at many sizes fill the glyph atlas past its largest size: it starts
// afresh and what the frame shows is still drawn.
TEST_F(GlUi, TextsStillDrawWhenTheGlyphAtlasFillsUp) {
  TextStyle style;
  style.hAlign = HAlign::Center;
  std::string alphabet;
  for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
  for (int size = 60; size <= 240; size += 12) {
    style.size = static_cast<float>(size);
    Frame([&](Renderer& r) {
      r.AddCamera(Black());
      r.DrawText(alphabet, Rect{0, 0, 320, 180}, style);
    });
  }
  style.size = 40;
  const Image img = Frame([&](Renderer& r) {
    r.AddCamera(Black());
    r.DrawText("OK", Rect{0, 0, 320, 180}, style);
  });
  int lit = 0;
  for (int y = 60; y < 120; ++y)
    for (int x = 120; x < 200; ++x) lit += img.At(x, y).r > 0.5f;
  EXPECT_GT(lit, 200);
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
