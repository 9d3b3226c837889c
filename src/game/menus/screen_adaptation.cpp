/*
 * Rescales a scene's interface from its design size to the real screen. Both components work in
 * Awake and change their elements in place, so the elements must still hold their design values
 * when it runs. The canvas scaler goes over its children twice: the first pass scales them and
 * records the outermost edges, the second uses those edges to restore the margins. The label class
 * instead wraps one text object and forwards settings to it.
 */
#include "game/menus/screen_adaptation.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/ui/legacy_gui.h"
#include "platform/ui/rect_transform.h"

namespace kelvane {

// ---------------------------------------------------------------- AkCanvasScaler

void AkCanvasScaler::Reflect(kv::Fields<AkCanvasScaler>& f) {
  // The range covers the three values of UiScaleMode; a new mode needs the limit raised.
  f.Add("referenceResolution", &AkCanvasScaler::referenceResolution).Add("UI_SCALE_MODE", &AkCanvasScaler::UI_SCALE_MODE).Range(0, 2);
}

kv::Vec2 AkCanvasScaler::ScreenSize() const { return kv::ScreenSize(world()); }

// Example for matching width: a 1280 x 720 layout on a 2560 x 1080 screen gives a multiplier of 2
// on both axes. If the highest child is at y 310 and 100 high, its top is at 360, the layout's
// edge; scaled, it is at y 620 with its top at 720. The gap is 360 / 360 = 1, so topVar is 540 -
// 720 = -180, and the child ends at y 440 with its top at 540, the screen's edge.
void AkCanvasScaler::Awake() {
  const kv::Vec2 screen = ScreenSize();
  wmult = screen.x / referenceResolution.x;
  hmult = screen.y / referenceResolution.y;
  const bool matchWidth = UI_SCALE_MODE == UiScaleMode::MatchWidth;
  const bool stretch = UI_SCALE_MODE == UiScaleMode::Stretch;
  // One multiplier for both axes keeps the proportions. Stretch takes neither branch: usedmult
  // stays 0, which is why the edge tracking below leaves that mode out.
  if (matchWidth) hmult = usedmult = wmult;
  else if (UI_SCALE_MODE == UiScaleMode::MatchHeight) wmult = usedmult = hmult;
  const int free = matchWidth ? 1 : 0;  // the axis left free: height when matching width

  std::vector<kv::RectTransform*> kids;
  for (kv::Transform* c : transform().children())
    if (auto* r = c->gameObject().GetComponent<kv::RectTransform>()) kids.push_back(r);

  for (kv::RectTransform* r : kids) {
    const bool active = r->gameObject().activeSelf();
    const kv::Vec2 pos = r->GetAnchoredPosition();
    const kv::Vec3 s = r->transform().localScale();
    const float e = r->size()[free] * s[free];
    // Inactive children are scaled and shifted like the rest but do not count towards the edges.
    // The extremes start at 0, so a half that no active child reaches into gets no shift.
    if (!stretch && active) {
      oldHighest = std::max(oldHighest, pos[free] + e / 2);
      oldLowest = std::min(oldLowest, pos[free] - e / 2);
    }
    const kv::Vec2 np(pos.x * wmult, pos.y * hmult);
    r->SetAnchoredPosition(np);
    r->transform().SetLocalScale({s.x * wmult, s.y * hmult, s.z});
    if (!stretch && active) {
      newHighest = std::max(newHighest, np[free] + e * usedmult / 2);
      newLowest = std::min(newLowest, np[free] - e * usedmult / 2);
    }
  }
  if (stretch) return;
  const float R = referenceResolution[free];
  const float S = screen[free];
  highGapPercent = oldHighest / (R / 2);
  lowGapPercent = -oldLowest / (R / 2);
  topVar = S * highGapPercent / 2 - newHighest;
  bottomVar = -S * lowGapPercent / 2 - newLowest;
  // The shifts depend on the edges of all the children, hence a second pass. The sign of the
  // position picks the shift; a child exactly at 0 stays there.
  for (kv::RectTransform* r : kids) {
    kv::Vec2 p = r->GetAnchoredPosition();
    if (p[free] > 0) p[free] += topVar;
    else if (p[free] < 0) p[free] += bottomVar;
    r->SetAnchoredPosition(p);
  }
}

KV_REGISTER_COMPONENT(AkCanvasScaler)

// ---------------------------------------------------------------- AdjustGUI

void AdjustGUI::Reflect(kv::Fields<AdjustGUI>& f) {
  f.Add("TextureArray", &AdjustGUI::TextureArray)
      .Add("NumberTextArray1", &AdjustGUI::NumberTextArray1)
      .Add("StringTextArray2", &AdjustGUI::StringTextArray2)
      .Add("numberFont1", &AdjustGUI::numberFont1)
      .Add("numberFont2", &AdjustGUI::numberFont2)
      .Add("stringFont1", &AdjustGUI::stringFont1)
      .Add("stringFont2", &AdjustGUI::stringFont2);
}

void AdjustGUI::Awake() {
  const kv::Vec2 screen = kv::ScreenSize(world());
  wmult = screen.x / 480.0f;
  hmult = screen.y / 320.0f;
  for (kv::GuiTexture* t : TextureArray) {
    if (!t) continue;
    t->pixelInset = kv::Vec4(t->pixelInset.x * wmult, t->pixelInset.y * hmult, t->pixelInset.z * wmult,
                             t->pixelInset.w * hmult);
  }
  // The first fonts are for larger screens. Texts here carry their own size,
  // so on a larger screen the size grows with the width as well.
  auto adjustText = [&](kv::GuiText* t, const std::string& large, const std::string& small) {
    if (!t) return;
    t->pixelOffset = kv::Vec2(t->pixelOffset.x * wmult, t->pixelOffset.y * hmult);
    t->font = wmult <= 1 ? small : large;
    // On a screen 960 wide wmult is 2, so a size of 12 becomes 24; at 480 or less the size is
    // kept.
    if (wmult > 1) t->fontSize *= wmult;
  };
  for (kv::GuiText* t : NumberTextArray1) adjustText(t, numberFont1, numberFont2);
  for (kv::GuiText* t : StringTextArray2) adjustText(t, stringFont1, stringFont2);
  // With the lists emptied, a second call would find nothing to scale twice.
  TextureArray.clear();
  NumberTextArray1.clear();
  StringTextArray2.clear();
}

KV_REGISTER_COMPONENT(AdjustGUI)

// ---------------------------------------------------------------- AKLabel

AKLabel::AKLabel(kv::World& world, const kv::TemplateRef& templateText, float x, float y, float z,
                 const std::string& s, float fontSize) {
  self = world.Instantiate(templateText, kv::Vec3(0, 0, z + 1), kv::Quat(1, 0, 0, 0));
  // Without a copy text_ stays null, and the setters guard against that.
  if (!self) return;
  text_ = self->GetComponent<kv::GuiText>();
  if (!text_) text_ = self->AddComponent<kv::GuiText>();
  text_->text = s;
  text_->fontSize = fontSize;
  text_->anchor = kv::TextAnchor::kMiddleCenter;
  text_->bold = true;
  text_->color = kv::Color{1, 1, 1, 1};
  text_->pixelOffset = kv::Vec2(x, y);
  position = kv::Vec2(x, y);
  size = fontSize;
  iTag = 0;
  opacity = static_cast<int>(text_->color.a * 255.0f);
}

void AKLabel::setString(const std::string& s) {
  if (text_) text_->text = s;
}
void AKLabel::setPosition(float x, float y) {
  position = kv::Vec2(x, y);
  if (text_) text_->pixelOffset = position;
}
void AKLabel::setSize(float s) {
  size = s;
  if (text_) text_->fontSize = s;
}
void AKLabel::setAnchor(int anchor) {
  if (text_) text_->anchor = static_cast<kv::TextAnchor>(std::clamp(anchor, 0, 8));
}
void AKLabel::setAlignment(int) {}  // texts are aligned by their anchor
void AKLabel::setColor(float r, float g, float b, float a) {
  if (text_) text_->color = kv::Color{r, g, b, a};
}
void AKLabel::setOpacity(int o) {
  opacity = std::clamp(o, 0, 255);
  if (text_) text_->color.a = static_cast<float>(opacity) / 255.0f;
}
void AKLabel::setFont(const std::string&) {}  // one font family; bold is set at creation
void AKLabel::setActive(bool on) {
  active = on;
  if (self) self->SetActive(on);
}

}  // namespace kelvane
