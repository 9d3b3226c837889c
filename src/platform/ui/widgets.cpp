/*
 * Turns canvas components into renderer calls. Each Draw gets its rectangle from the shared
 * Graphic::ScreenRect, fills a panel style, a quad or a text style, and hands it to the renderer.
 * Texture names are resolved through the graphics service at draw time, so a changed name shows at
 * the next draw. Panel measures and font size are multiplied by the transform's vertical world
 * scale, while the rectangle is passed on as it comes.
 */
#include "platform/ui/widgets.h"

#include "platform/core/game_object.h"
#include "platform/graphics/graphics.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"

namespace kv {

render::Rect Graphic::ScreenRect() const {
  if (auto* r = gameObject().GetComponent<RectTransform>()) return r->ScreenRect();
  // Without a RectTransform the graphic has no size: the world x and y serve directly as screen
  // coordinates.
  const Vec3 p = transform().position();
  return render::Rect{p.x, p.y, 0, 0};
}

void Image::Reflect(Fields<Image>& f) {
  f.Add("color", &Image::color)
      .Add("raycastTarget", &Image::raycastTarget)
      .Add("sprite", &Image::sprite)
      .Add("shape", &Image::shape).Range(0, 1)
      .Add("radius", &Image::radius).Range(0, 10000)
      .Add("borderColor", &Image::borderColor)
      .Add("borderWidth", &Image::borderWidth)
      .Add("shadow", &Image::shadow);
}

void Image::Draw(render::Renderer& r, Graphics& g) {
  const render::Rect rect = ScreenRect();
  if (shape == 1) {
    // Corners, rim and shadow scale with the panel (a canvas that fits the screen).
    const float k = transform().lossyScale().y;
    render::PanelStyle s;
    s.fill = color;
    s.border = borderColor;
    s.borderWidth = borderWidth * k;
    s.radius = radius * k;
    s.shadowSize = shadow * k;
    // A size of zero alone would leave the style's own shadow colour in force, so its alpha is
    // cleared too.
    if (shadow <= 0) s.shadow.a = 0;
    r.DrawPanel(rect, s);
    return;
  }
  render::UiQuad q;
  q.rect = rect;
  q.tint = color;
  q.texture = g.Texture(sprite);
  r.DrawQuad(q);
}
KV_REGISTER_COMPONENT(Image)

void RawImage::Reflect(Fields<RawImage>& f) {
  f.Add("color", &RawImage::color)
      .Add("raycastTarget", &RawImage::raycastTarget)
      .Add("texture", &RawImage::texture)
      .Add("uvRect", &RawImage::uvRect);
}

void RawImage::Draw(render::Renderer& r, Graphics& g) {
  render::UiQuad q;
  q.rect = ScreenRect();
  q.tint = color;
  q.texture = textureId ? textureId : g.Texture(texture);
  q.uv = render::Rect{uvRect.x, uvRect.y, uvRect.z, uvRect.w};
  r.DrawQuad(q);
}
KV_REGISTER_COMPONENT(RawImage)

void Text::Reflect(Fields<Text>& f) {
  f.Add("color", &Text::color)
      .Add("raycastTarget", &Text::raycastTarget)
      .Add("text", &Text::text)
      .Add("fontSize", &Text::fontSize)
      .Add("bold", &Text::bold)
      .Add("alignment", &Text::alignment).Range(0, 8)
      .Add("shadowColor", &Text::shadowColor);
}

render::TextStyle Text::StyleFor(TextAnchor a, float size, bool isBold, const Color& c, const Color& shadow) {
  render::TextStyle s;
  s.size = size;
  s.bold = isBold;
  s.color = c;
  s.shadow = shadow;
  // Anchors count row by row from 0, so the remainder by 3 is the column and the quotient the row:
  // kMiddleRight is 5, giving 2 for Right and 1 for Middle.
  const int i = static_cast<int>(a);
  s.hAlign = i % 3 == 0 ? render::HAlign::Left : i % 3 == 1 ? render::HAlign::Center : render::HAlign::Right;
  s.vAlign = i / 3 == 0 ? render::VAlign::Top : i / 3 == 1 ? render::VAlign::Middle : render::VAlign::Bottom;
  return s;
}

void Text::Draw(render::Renderer& r, Graphics&) {
  if (text.empty()) return;
  const float scale = transform().lossyScale().y;
  r.DrawText(text, ScreenRect(), StyleFor(alignment, fontSize * scale, bold, color, shadowColor));
}
KV_REGISTER_COMPONENT(Text)

}  // namespace kv
