// 2D drawing in render-target pixels: origin at the bottom-left, y up.
// UI is drawn after every camera, in submission order (painter's).
#pragma once

#include "platform/core/math.h"
#include "platform/render/render_types.h"

namespace kv::render {

// A panel, or a text with a shadow, drawn unchanged for this many frames in
// a row is drawn from then on from a picture made of it once (one blend a
// pixel instead of several); before, and while it moves or changes, it is
// drawn as it comes. Either way it looks the same.
inline constexpr int kUiFramesBeforePicture = 12;

// A filled or textured quad.
struct UiQuad {
  Rect rect;               // pixels, before rotation and scale
  Color tint{1, 1, 1, 1};  // multiplies the texture (or is the fill colour)
  TextureId texture;       // optional; the image appears upright
  Rect uv{0, 0, 1, 1};     // part of the texture, normalized, origin bottom-left
  float rotation = 0.0f;   // degrees, counter-clockwise on screen, about `pivot`
  Vec2 pivot{0.5f, 0.5f};  // normalized point of `rect` that rotation and scale keep in place
  Vec2 scale{1.0f, 1.0f};  // multiplier on width and height
};

// Rounded-rectangle panel drawn procedurally (no texture).
struct PanelStyle {
  Color fill = Color{0.09f, 0.13f, 0.23f, 0.82f};  // inside colour
  Color border = Color{1, 1, 1, 0.85f};            // outline colour
  float radius = 14.0f;                            // pixels, corner radius
  float borderWidth = 2.0f;                        // pixels, 0 = no outline
  float softness = 1.0f;                           // pixels, edge feather (antialiasing)
  Color shadow = Color{0, 0, 0, 0.35f};            // drop shadow colour; alpha 0 = none
  float shadowSize = 10.0f;                        // pixels the shadow blurs out
  Vec2 shadowOffset{0.0f, -4.0f};                  // pixels
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 24.0f;              // pixels, font em size
  bool bold = false;               // DejaVu Sans Bold instead of DejaVu Sans
  Color color{1, 1, 1, 1};         // text colour
  HAlign hAlign = HAlign::Left;    // placement inside the rectangle
  VAlign vAlign = VAlign::Middle;  // placement inside the rectangle
  Color shadow{0, 0, 0, 0};        // drop shadow colour; alpha 0 = none
  Vec2 shadowOffset{2.0f, -2.0f};  // pixels
};

}  // namespace kv::render
