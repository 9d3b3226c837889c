/*
 * Computes a UI rectangle from its parent's and writes the result to the transform. Sizes are
 * worked out on demand by asking up the parent chain until a Canvas or a parent without a
 * RectTransform ends it. The transform is written only when a position is set, so a changed parent
 * size needs Relayout.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace kv {

void RectTransform::Reflect(Fields<RectTransform>& f) {
  f.Add("anchorMin", &RectTransform::anchorMin)
      .Add("anchorMax", &RectTransform::anchorMax)
      .Add("pivot", &RectTransform::pivot)
      .Add("anchoredPosition", &RectTransform::anchoredPosition)
      .Add("sizeDelta", &RectTransform::sizeDelta);
}

void RectTransform::OnLoaded() {
  SetAnchoredPosition(anchoredPosition);
  placed_ = true;
}

// Skipped after OnLoaded, so a position changed through the transform in between is not
// overwritten.
void RectTransform::Awake() {
  if (!placed_) SetAnchoredPosition(anchoredPosition);
  placed_ = true;
}

RectTransform* RectTransform::ParentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::ParentSize() const {
  if (RectTransform* p = ParentRect()) return p->size();
  return Vec2(0);
}

Vec2 RectTransform::ParentMin() const {
  if (RectTransform* p = ParentRect()) {
    const render::Rect r = p->rect();
    return {r.x, r.y};
  }
  return Vec2(0);
}

// A canvas object ignores its own anchors and sizeDelta. Otherwise a parent 1000 wide, anchors 0
// to 0.5 and a delta of -200 give 500 - 200 = 300.
Vec2 RectTransform::size() const {
  if (Canvas* c = gameObject().GetComponent<Canvas>()) return c->canvasSize();
  return ParentSize() * (anchorMax - anchorMin) + sizeDelta;
}

render::Rect RectTransform::rect() const {
  const Vec2 s = size();
  return render::Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// For a parent 1000 wide with a centred pivot, its left edge is -500; both anchors at 1 give -500
// + 1000 = 500, the right edge.
Vec2 RectTransform::AnchorReference() const {
  const Vec2 ps = ParentSize();
  const Vec2 lo = anchorMin * ps, hi = anchorMax * ps;
  return ParentMin() + lo + (hi - lo) * pivot;
}

Vec2 RectTransform::GetAnchoredPosition() const {
  const Vec3 lp = transform().localPosition();
  return Vec2(lp.x, lp.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const Vec2& p) {
  anchoredPosition = p;
  const Vec2 ref = AnchorReference();
  const Vec3 lp = transform().localPosition();
  transform().SetLocalPosition({ref.x + p.x, ref.y + p.y, lp.z});
}

void RectTransform::SetSize(const Vec2& pixels) { sizeDelta = pixels - ParentSize() * (anchorMax - anchorMin); }

// Takes bounds over all four corners, since rotation or negative scale can make any of them the
// outermost.
render::Rect RectTransform::ScreenRect() const {
  const render::Rect r = rect();
  const Mat4 m = transform().localToWorldMatrix();
  Vec2 lo(1e30f), hi(-1e30f);
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
  for (const Vec2& c : corners) {
    const Vec4 p = m * Vec4(c.x, c.y, 0, 1);
    lo = glm::min(lo, Vec2(p.x, p.y));
    hi = glm::max(hi, Vec2(p.x, p.y));
  }
  return render::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::Contains(const Vec2& pt) const {
  const render::Rect r = ScreenRect();
  return pt.x >= r.x && pt.x <= r.x + r.w && pt.y >= r.y && pt.y <= r.y + r.h;
}

void RectTransform::Relayout() { SetAnchoredPosition(anchoredPosition); }

KV_REGISTER_COMPONENT(RectTransform)

}  // namespace kv
