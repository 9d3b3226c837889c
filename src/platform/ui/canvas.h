// The root of a screen-space UI tree: covers the whole screen, in pixels
// divided by its scale factor. Children are laid out by their RectTransforms.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {

class Canvas : public Component {
  KV_COMPONENT(Canvas)
 public:
  int32_t sortingOrder = 0;  // canvases draw lowest first
  float scaleFactor = 1.0f;  // canvas units per screen pixel, inverted: 2 draws everything twice as big
  // Pixels the layout is made for; when set, the scale also follows the
  // screen: times the smaller of width / reference width and height /
  // reference height, so the layout fits any screen and its anchors keep the
  // edges (a wider screen spreads the sides apart). (0, 0): not used.
  Vec2 referenceResolution{0, 0};

  static void Reflect(Fields<Canvas>& f);
  void OnLoaded() override { Place(); }
  void Awake() override { Place(); }
  // Size in canvas units (screen pixels / scaleFactor).
  Vec2 canvasSize() const;
  Vec2 screenSize() const { return screen_; }
  float Scale() const;  // screen pixels per canvas unit now
  // Fits the canvas to a screen of `pixels`, keeping every child's anchored position.
  void Fit(const Vec2& pixels);

 private:
  void Place();
  Vec2 screen_{1280, 720};  // pixels
};

}  // namespace kv
