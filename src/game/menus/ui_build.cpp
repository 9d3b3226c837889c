/*
 * Builds UI objects from code: one helper creates a named child with its RectTransform set up, the
 * other adds a styled text to an existing object.
 */
#include "game/menus/ui_build.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {

kv::GameObject* MakeUiObject(kv::World& world, const std::string& name, kv::Transform* parent, kv::Vec2 anchor,
                             kv::Vec2 position, kv::Vec2 size, kv::Vec2 pivot) {
  kv::GameObject* o = world.CreateObject(name, parent);
  auto* r = o->AddComponent<kv::RectTransform>();
  // Both anchors share one point, so the object does not stretch with its parent and sizeDelta is
  // its full size.
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = pivot;
  r->sizeDelta = size;
  r->SetAnchoredPosition(position);
  return o;
}

kv::Text* MakeText(kv::GameObject& obj, const std::string& text, float size, bool bold, const kv::Color& color) {
  auto* t = obj.AddComponent<kv::Text>();
  t->text = text;
  t->fontSize = size;
  t->bold = bold;
  t->color = color;
  t->shadowColor = kv::Color(0, 0, 0, 0.4f);
  return t;
}

}  // namespace kelvane
