// Screen objects made by code (the level pictures of the strip and grid).
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/render/render_types.h"

namespace kv {
class World;
class GameObject;
class Transform;
class Text;
}  // namespace kv

namespace kelvane {

// A child of `parent` with a RectTransform anchored at `anchor` (both
// anchors), at `position` from it, `size` big, with `pivot`.
kv::GameObject* MakeUiObject(kv::World& world, const std::string& name, kv::Transform* parent, kv::Vec2 anchor,
                             kv::Vec2 position, kv::Vec2 size, kv::Vec2 pivot = kv::Vec2(0.5f, 0.5f));

// A centred text on `obj`, with the overlay's soft shadow.
kv::Text* MakeText(kv::GameObject& obj, const std::string& text, float size, bool bold, const kv::Color& color);

}  // namespace kelvane
