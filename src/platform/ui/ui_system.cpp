/*
 * Runs the screen UI around a frame: BeginFrame samples the pointer, game code may call Button,
 * AfterLateUpdate fits the canvases, and the overlay registered with the graphics paints
 * everything. Button only queues a picture and answers from the sampled pointer, so the queue has
 * to survive until Draw and is emptied in EndFrame.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/legacy_gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_particles.h"
#include "platform/ui/widgets.h"

namespace kv {

UiSystem::UiSystem(World& world, Graphics& graphics) : world_(world), graphics_(graphics) {
  // The callback keeps this pointer, so the system must outlive its use by the graphics.
  graphics_.AddOverlay([this](render::Renderer& r) { Draw(r); });
}

Vec2 UiSystem::screenSize() const {
  const render::Size s = graphics_.screenSize();
  return Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
}

// Meant for one call per frame: a second call would overwrite pointerWasDown_ and lose the press
// or release edge.
void UiSystem::FeedPointer(const Vec2& position, bool down) {
  pointerWasDown_ = pointerDown_;
  pointer_ = position;
  pointerDown_ = down;
  if (down && !pointerWasDown_) pressAt_ = position;
}

// BeginFrame reads the input, so Input has to be updated first.
bool UiSystem::RunsAfter(const Subsystem& other) const { return dynamic_cast<const Input*>(&other) != nullptr; }

void UiSystem::BeginFrame(World& world) {
  Input* in = world.service<Input>();
  if (!in) return;
  if (in->touchCount() > 0) {
    const Touch& t = in->GetTouch(0);
    // An ended touch still delivers its last position with down false, which is the release Button
    // waits for.
    FeedPointer(t.position, t.phase != TouchPhase::kEnded && t.phase != TouchPhase::kCancelled);
  } else {
    FeedPointer(in->mousePosition(), in->GetMouseButton(0));
  }
}

void UiSystem::AfterLateUpdate(World& world) {
  const Vec2 s = screenSize();
  world.FindObjectsOfType(canvases_);
  for (Canvas* c : canvases_) c->Fit(s);
}

namespace {
// Parents come before children and earlier siblings before later ones, so later entries cover
// earlier ones. An inactive object cuts off its whole subtree; a disabled graphic hides only
// itself.
void Walk(Transform& t, std::vector<Graphic*>& out) {
  GameObject& o = t.gameObject();
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->isDestroyed()) out.push_back(g);
  for (Transform* child : t.children()) Walk(*child, out);
}
bool Inside(const render::Rect& r, const Vec2& p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }
}  // namespace

std::vector<Graphic*> UiSystem::DrawOrder() const {
  std::vector<Canvas*> canvases;
  for (Canvas* c : world_.FindObjectsOfType<Canvas>())
    if (c->enabled()) canvases.push_back(c);
  // Stable, so canvases with equal sortingOrder keep the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<Graphic*> out;
  for (Canvas* c : canvases) {
    // A canvas nested in another is drawn with its parent.
    Transform* p = c->transform().parent();
    bool nested = false;
    for (; p; p = p->parent())
      if (p->gameObject().GetComponent<Canvas>()) nested = true;
    if (!nested) Walk(c->transform(), out);
  }
  return out;
}

// Walks the draw order backwards, so the graphic painted last, on top, wins. Legacy pictures and
// queued buttons are not considered.
Graphic* UiSystem::Pick(const Vec2& pt) const {
  const std::vector<Graphic*> order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->raycastTarget && Inside((*it)->ScreenRect(), pt)) return *it;
  return nullptr;
}

// Must be called every frame the button should show. It is true only in the frame of release, and
// only if press and release were both inside. The y axis is flipped: on a 720 high screen, top 10
// and height 50 give 720 - 10 - 50 = 660.
bool UiSystem::Button(const render::Rect& topLeft, const std::string& texture, const std::string& label) {
  const Vec2 s = screenSize();
  const render::Rect r{topLeft.x, s.y - topLeft.y - topLeft.h, topLeft.w, topLeft.h};
  buttons_.push_back({r, texture, label});
  return !pointerDown_ && pointerWasDown_ && Inside(r, pointer_) && Inside(r, pressAt_);
}

// Later groups cover earlier ones: canvas graphics, legacy pictures, legacy texts, particles, then
// buttons.
void UiSystem::Draw(render::Renderer& r) {
  for (Graphic* g : DrawOrder()) g->Draw(r, graphics_);
  const Vec2 s = screenSize();
  for (GuiTexture* t : world_.FindObjectsOfType<GuiTexture>()) {
    if (!t->enabled()) continue;
    render::UiQuad q;
    q.rect = t->ScreenRect(s);
    q.tint = t->color;
    q.texture = t->textureId ? t->textureId : graphics_.Texture(t->texture);
    r.DrawQuad(q);
  }
  for (GuiText* t : world_.FindObjectsOfType<GuiText>()) {
    if (!t->enabled() || t->text.empty()) continue;
    const Vec2 a = t->AnchorPoint(s);
    const Vec2 size = r.MeasureText(t->text, t->fontSize, t->bold);
    // The anchor number splits into column i % 3 and row i / 3. Number 0 gives x = a.x and y = a.y
    // - height, so the anchor point is the text's top left; number 8 makes it the bottom right.
    const int i = static_cast<int>(t->anchor);
    const float x = a.x - size.x * (i % 3) * 0.5f;
    const float y = a.y - size.y * (2 - i / 3) * 0.5f;
    // The rectangle already has the text's measured size, so centring within it keeps the anchored
    // place.
    r.DrawText(t->text, render::Rect{x, y, size.x, size.y},
               Text::StyleFor(TextAnchor::kMiddleCenter, t->fontSize, t->bold, t->color, Color{0, 0, 0, 0}));
  }
  for (UiParticles* p : world_.FindObjectsOfType<UiParticles>())
    if (p->enabled()) p->Draw(r);
  for (const ImButton& b : buttons_) {
    // The same inside tests as in Button: sliding off removes the pressed look, and sliding back
    // restores it.
    const bool pressed = pointerDown_ && Inside(b.rect, pointer_) && Inside(b.rect, pressAt_);
    if (!b.texture.empty()) {
      r.DrawImage(b.rect, graphics_.Texture(b.texture), pressed ? Color{0.8f, 0.8f, 0.8f, 1} : Color{1, 1, 1, 1});
    } else {
      render::PanelStyle st;
      if (pressed) st.fill = Color{0.2f, 0.3f, 0.5f, 0.9f};
      r.DrawPanel(b.rect, st);
    }
    if (!b.label.empty())
      r.DrawText(b.label, b.rect, Text::StyleFor(TextAnchor::kMiddleCenter, b.rect.h * 0.45f, true, Color{1, 1, 1, 1}, Color{0, 0, 0, 0.4f}));
  }
}

void UiSystem::EndFrame(World&) { buttons_.clear(); }

}  // namespace kv
