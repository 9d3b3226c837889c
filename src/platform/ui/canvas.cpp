/*
 * Sizes and centres a UI canvas on the screen. Place refreshes the stored screen size from
 * Graphics when that service exists, then sets the transform's scale and position from it. Fit
 * does the same for a new pixel size while keeping the anchored positions of the rects below.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/ui/rect_transform.h"

namespace kv {

void Canvas::Reflect(Fields<Canvas>& f) {
  f.Add("sortingOrder", &Canvas::sortingOrder).Range(-32768, 32767).Add("scaleFactor", &Canvas::scaleFactor).Range(0.01, 100);
  f.Add("referenceResolution", &Canvas::referenceResolution);
}

float Canvas::Scale() const {
  float k = scaleFactor > 0 ? scaleFactor : 1.0f;
  // The smaller ratio wins, so the whole reference area fits: 1600x900 over 800x600 gives min(2,
  // 1.5) = 1.5.
  if (referenceResolution.x > 0 && referenceResolution.y > 0)
    k *= std::min(screen_.x / referenceResolution.x, screen_.y / referenceResolution.y);
  // Falling back to 1 while the screen size is still zero keeps canvasSize from dividing by zero.
  return k > 0 ? k : 1.0f;
}

Vec2 Canvas::canvasSize() const { return screen_ / Scale(); }

void Canvas::Place() {
  if (Graphics* g = world().service<Graphics>()) {
    const render::Size s = g->screenSize();
    screen_ = Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
  }
  const float k = Scale();
  transform().SetLocalScale({k, k, 1});
  transform().SetPosition({screen_.x * 0.5f, screen_.y * 0.5f, 0});
}

namespace {
void Collect(Transform& t, std::vector<std::pair<RectTransform*, Vec2>>& out) {
  for (Transform* c : t.children()) {
    if (auto* r = c->gameObject().GetComponent<RectTransform>()) out.emplace_back(r, r->GetAnchoredPosition());
    Collect(*c, out);
  }
}
}  // namespace

void Canvas::Fit(const Vec2& pixels) {
  if (pixels == screen_) return;
  std::vector<std::pair<RectTransform*, Vec2>> kept;
  // Must be read before screen_ and the transform change.
  Collect(transform(), kept);  // parents before children
  screen_ = pixels;
  Place();
  for (auto& [r, p] : kept) r->SetAnchoredPosition(p);
}

KV_REGISTER_COMPONENT(Canvas)

}  // namespace kv
