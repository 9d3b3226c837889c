// Adapting layouts to the screen: canvases, legacy pictures and texts, labels.
#include <gtest/gtest.h>

#include "game/menus/screen_adaptation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/legacy_gui.h"
#include "platform/ui/rect_transform.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

// Builds small screens by hand in a world whose null renderer has a chosen size, so the layout
// code can be checked by its numbers without drawing. The two fixtures differ only in that size,
// which is what AdjustGUI and AkCanvasScaler react to. Their objects are made inactive, given
// their fields and only then activated, because the adjustment runs at activation and reads the
// fields then. The label test has no such step and checks what the constructor and the setters
// leave on the text.
std::unique_ptr<kv::render::Renderer> NullScreen(int w, int h) {
  kv::render::DeviceSettings s;
  s.backend = kv::render::Backend::Null;
  s.width = w;
  s.height = h;
  return kv::render::Renderer::Create(s);
}

class Screen960x640 : public GameTest {
 protected:
  Screen960x640() : GameTest(NullScreen(960, 640)) {}
};
class Screen480x320 : public GameTest {
 protected:
  Screen480x320() : GameTest(NullScreen(480, 320)) {}
};

// A legacy screen of one picture and two texts, adjusted at creation.
kelvane::AdjustGUI* LegacyScreen(kv::World& world) {
  kv::GameObject* o = world.CreateObject("screen");
  o->SetActive(false);
  auto* pic = world.CreateObject("pic")->AddComponent<kv::GuiTexture>();
  pic->pixelInset = {10, 20, 100, 50};
  auto* num = world.CreateObject("num")->AddComponent<kv::GuiText>();
  num->pixelOffset = {30, 40};
  auto* word = world.CreateObject("word")->AddComponent<kv::GuiText>();
  auto* a = o->AddComponent<kelvane::AdjustGUI>();
  a->TextureArray = {pic};
  a->NumberTextArray1 = {num};
  a->StringTextArray2 = {word};
  a->numberFont1 = "big digits";
  a->numberFont2 = "small digits";
  a->stringFont1 = "big words";
  a->stringFont2 = "small words";
  o->SetActive(true);
  return a;
}

TEST_F(Screen480x320, AdjustGuiKeepsTheLayoutAndPicksTheSecondFonts) {
  LegacyScreen(world);
  const auto* pic = world.Find("pic")->GetComponent<kv::GuiTexture>();
  EXPECT_EQ(pic->pixelInset, kv::Vec4(10, 20, 100, 50));
  EXPECT_EQ(world.Find("num")->GetComponent<kv::GuiText>()->pixelOffset, kv::Vec2(30, 40));
  EXPECT_EQ(world.Find("num")->GetComponent<kv::GuiText>()->font, "small digits");
  EXPECT_EQ(world.Find("word")->GetComponent<kv::GuiText>()->font, "small words");
}

TEST_F(Screen960x640, AdjustGuiDoublesTheLayoutAndPicksTheFirstFonts) {
  kelvane::AdjustGUI* a = LegacyScreen(world);
  const auto* pic = world.Find("pic")->GetComponent<kv::GuiTexture>();
  // 960 / 480 is 2, so position and size both double: 10, 20, 100, 50 becomes 20, 40, 200, 100.
  EXPECT_EQ(pic->pixelInset, kv::Vec4(20, 40, 200, 100));
  EXPECT_EQ(world.Find("num")->GetComponent<kv::GuiText>()->pixelOffset, kv::Vec2(60, 80));
  EXPECT_EQ(world.Find("num")->GetComponent<kv::GuiText>()->font, "big digits");
  EXPECT_EQ(world.Find("word")->GetComponent<kv::GuiText>()->font, "big words");
  EXPECT_TRUE(a->TextureArray.empty());  // the lists are dropped after use
}

// 960 x 640 is taller for its width than a 1280 x 720 reference.
TEST_F(Screen960x640, MatchWidthScalesByWidthAndKeepsTheOuterElementsOffTheEdges) {
  kv::GameObject* c = world.CreateObject("canvas");
  c->SetActive(false);
  c->AddComponent<kv::RectTransform>();
  c->AddComponent<kv::Canvas>();
  // Offsets run from the canvas centre in reference units. Half of 720 is 360, so the upper edge
  // of "top" lies at 300 + 50 = 350 and the lower edge of "bottom" at -320 - 30 = -350.
  auto add = [&](const char* name, float y, float h) {
    kv::GameObject* o = world.CreateObject(name, &c->transform());
    auto* r = o->AddComponent<kv::RectTransform>();
    r->sizeDelta = {200, h};
    r->SetAnchoredPosition({0, y});
    return r;
  };
  kv::RectTransform* top = add("top", 300, 100);        // 10 px from the top edge of 720
  kv::RectTransform* bottom = add("bottom", -320, 60);  // 10 px from the bottom edge
  kv::RectTransform* middle = add("middle", 0, 100);
  auto* s = c->AddComponent<kelvane::AkCanvasScaler>();
  s->referenceResolution = {1280, 720};
  s->UI_SCALE_MODE = kelvane::UiScaleMode::MatchWidth;
  c->SetActive(true);
  // Width decides for both directions: 960 / 1280 = 0.75. Going by height would give 640 / 720,
  // about 0.89.
  EXPECT_FLOAT_EQ(s->wmult, 0.75f);
  EXPECT_FLOAT_EQ(s->hmult, 0.75f);
  EXPECT_FLOAT_EQ(top->transform().localScale().x, 0.75f);
  // Gap to the edge as a share of the half-screen: 10 / 360 in the layout.
  const float half = 320;  // half of 640
  // Scaling alone would leave this edge at 350 * 0.75 = 262.5, far short of 320. Keeping the gap's
  // share instead gives 320 * 10 / 360, about 8.9 px, so the edge belongs near 311.1 and the
  // element's centre near 273.6.
  const float topEdge = top->GetAnchoredPosition().y + 100 * 0.75f / 2;
  const float bottomEdge = bottom->GetAnchoredPosition().y - 60 * 0.75f / 2;
  EXPECT_NEAR((half - topEdge) / half, 10.0f / 360.0f, 1e-4);
  // The bottom edge is negative, so it is added to the half-screen where the top edge was
  // subtracted.
  EXPECT_NEAR((half + bottomEdge) / half, 10.0f / 360.0f, 1e-4);
  EXPECT_FLOAT_EQ(middle->GetAnchoredPosition().y, 0);
}

TEST_F(Screen480x320, LabelOpacityKeepsTheColour) {
  auto tmpl = std::make_shared<kv::ObjectDef>();
  tmpl->name = "label";
  kelvane::AKLabel label(world, tmpl, 12, 34, 5, "+10", 30);
  ASSERT_NE(label.self, nullptr);
  auto* t = label.self->GetComponent<kv::GuiText>();
  label.setColor(0.2f, 0.4f, 0.6f, 1);
  // Opacity runs from 0 to 255 and becomes the alpha, here 128 / 255 or about 0.5. It replaces the
  // alpha of 1 set just before, while the colour channels must stay as they were.
  label.setOpacity(128);
  EXPECT_FLOAT_EQ(t->color.a, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(t->color.g, 0.4f);
  EXPECT_EQ(label.opacity, 128);
  EXPECT_EQ(t->pixelOffset, kv::Vec2(12, 34));
  // The 5 given to the constructor leaves the object at a depth of 6.
  EXPECT_FLOAT_EQ(label.self->transform().position().z, 6);
  EXPECT_TRUE(t->bold);
}

}  // namespace
}  // namespace kvtest
