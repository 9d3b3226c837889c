// Legacy screen pictures and texts: placed by their object's position in
// screen fractions (0..1 from the bottom-left) plus an offset in pixels,
// drawn over everything, with hit testing.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"

namespace kv {

class GuiTexture : public Component {
  KV_COMPONENT(GuiTexture)
 public:
  std::string texture;             // texture name
  render::TextureId textureId;     // set by code; wins over the name
  Color color{1, 1, 1, 1};
  Vec4 pixelInset{0, 0, 64, 64};   // pixels: x, y offset from the anchor point, width, height
  static void Reflect(Fields<GuiTexture>& f);
  // Screen rectangle in pixels on a screen of `screen`.
  render::Rect ScreenRect(const Vec2& screen) const;
  bool HitTest(const Vec2& screenPoint, const Vec2& screen) const;
};

class GuiText : public Component {
  KV_COMPONENT(GuiText)
 public:
  std::string text;
  std::string font;                            // font name (one family is drawn; kept for layout code)
  float fontSize = 24.0f;                      // pixels
  bool bold = false;
  Vec2 pixelOffset{0, 0};                      // pixels from the anchor point
  TextAnchor anchor = TextAnchor::kMiddleCenter;  // which point of the text sits at the anchor point
  Color color{1, 1, 1, 1};
  static void Reflect(Fields<GuiText>& f);
  // Where the text's anchor point is on a screen of `screen`, in pixels.
  Vec2 AnchorPoint(const Vec2& screen) const;
};

}  // namespace kv
