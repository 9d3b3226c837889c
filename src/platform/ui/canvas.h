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

  static void Reflect(Fields<Canvas>& f);
  void OnLoaded() override { Place(); }
  void Awake() override { Place(); }
  // Size in canvas units (screen pixels / scaleFactor).
  Vec2 canvasSize() const;
  Vec2 screenSize() const { return screen_; }
  // Fits the canvas to a screen of `pixels`, keeping every child's anchored position.
  void Fit(const Vec2& pixels);

 private:
  void Place();
  Vec2 screen_{1280, 720};  // pixels
};

}  // namespace kv
