// What a canvas draws: images (a colour, a texture or a rounded panel),
// raw images (a texture set by code) and texts.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/render_types.h"
#include "platform/render/ui_types.h"

namespace kv {

namespace render {
class Renderer;
}
class Graphics;

// Base of everything a canvas draws.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};    // tint (or fill)
  bool raycastTarget = true;  // takes part in hit tests
  virtual void Draw(render::Renderer& r, Graphics& g) = 0;
  render::Rect ScreenRect() const;
};

class Image : public Graphic {
  KV_COMPONENT(Image)
 public:
  std::string sprite;          // texture name; empty = plain colour
  int32_t shape = 0;           // 0 rectangle or texture, 1 rounded panel
  float radius = 14.0f;        // pixels, panel corner radius
  Color borderColor{1, 1, 1, 0.85f};
  float borderWidth = 0.0f;    // pixels, panel outline
  float shadow = 0.0f;         // pixels of drop shadow under a panel, 0 = none
  static void Reflect(Fields<Image>& f);
  void Draw(render::Renderer& r, Graphics& g) override;
};

class RawImage : public Graphic {
  KV_COMPONENT(RawImage)
 public:
  std::string texture;             // texture name, resolved when drawn
  render::TextureId textureId;     // set by code; wins over the name
  Vec4 uvRect{0, 0, 1, 1};         // normalized x, y, width, height of the texture shown
  static void Reflect(Fields<RawImage>& f);
  void Draw(render::Renderer& r, Graphics& g) override;
};

// Alignment of texts in their rectangle, rows top to bottom.
enum class TextAnchor { kUpperLeft, kUpperCenter, kUpperRight, kMiddleLeft, kMiddleCenter, kMiddleRight, kLowerLeft, kLowerCenter, kLowerRight };

class Text : public Graphic {
  KV_COMPONENT(Text)
 public:
  std::string text;
  float fontSize = 24.0f;             // pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::kMiddleCenter;
  Color shadowColor{0, 0, 0, 0};      // alpha 0 = no shadow
  static void Reflect(Fields<Text>& f);
  void Draw(render::Renderer& r, Graphics& g) override;
  static render::TextStyle StyleFor(TextAnchor a, float size, bool bold, const Color& color, const Color& shadow);
};

}  // namespace kv
