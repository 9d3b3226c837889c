/*
 * Places legacy pictures and texts by scaling the object's position, a fraction of the screen, to
 * pixels and adding a pixel offset.
 */
#include "platform/ui/legacy_gui.h"

#include "platform/core/game_object.h"

namespace kv {

void GuiTexture::Reflect(Fields<GuiTexture>& f) {
  f.Add("texture", &GuiTexture::texture).Add("color", &GuiTexture::color).Add("pixelInset", &GuiTexture::pixelInset);
}

// At position (0.5, 0.5) on a 1280 x 720 screen, an inset of (-32, -32, 64, 64) gives x 608, y
// 328, a 64 pixel square in the middle. The transform's scale and rotation play no part.
render::Rect GuiTexture::ScreenRect(const Vec2& screen) const {
  const Vec3 p = transform().position();
  return render::Rect{p.x * screen.x + pixelInset.x, p.y * screen.y + pixelInset.y, pixelInset.z, pixelInset.w};
}

bool GuiTexture::HitTest(const Vec2& pt, const Vec2& screen) const {
  const render::Rect r = ScreenRect(screen);
  return pt.x >= r.x && pt.x <= r.x + r.w && pt.y >= r.y && pt.y <= r.y + r.h;
}
KV_REGISTER_COMPONENT(GuiTexture)

void GuiText::Reflect(Fields<GuiText>& f) {
  f.Add("text", &GuiText::text)
      .Add("font", &GuiText::font)
      .Add("fontSize", &GuiText::fontSize)
      .Add("bold", &GuiText::bold)
      .Add("pixelOffset", &GuiText::pixelOffset)
      .Add("anchor", &GuiText::anchor).Range(0, 8)
      .Add("color", &GuiText::color);
}

Vec2 GuiText::AnchorPoint(const Vec2& screen) const {
  const Vec3 p = transform().position();
  return Vec2(p.x * screen.x, p.y * screen.y) + pixelOffset;
}
KV_REGISTER_COMPONENT(GuiText)

}  // namespace kv
