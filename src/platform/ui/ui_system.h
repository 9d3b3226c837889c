// The UI service: keeps canvases fitted to the screen, draws canvases (by
// sorting order, each in hierarchy order), then the legacy screen pictures
// and texts, then this frame's immediate-mode buttons; and answers hit tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/subsystem.h"
#include "platform/render/render_types.h"

namespace kv {

namespace render {
class Renderer;
}
class Graphics;
class Graphic;
class Canvas;
class World;

class UiSystem : public Subsystem {
 public:
  // Hooks itself into the graphics service's overlay.
  UiSystem(World& world, Graphics& graphics);

  Vec2 screenSize() const;
  // The topmost drawn graphic (raycast targets only) under a screen point, or null.
  Graphic* Pick(const Vec2& screenPoint) const;

  // An immediate-mode button for this frame: `topLeftRect` in pixels with the
  // origin at the top-left. Drawn this frame; true in the frame the primary
  // pointer is released over it after being pressed over it.
  bool Button(const render::Rect& topLeftRect, const std::string& texture, const std::string& label = {});

  // The primary pointer (the first touch, else the mouse) this frame, in
  // screen pixels from the bottom-left. Taken from the input service at the
  // frame start when there is one; tests may feed it by hand.
  void FeedPointer(const Vec2& position, bool down);

  void BeginFrame(World& world) override;
  void AfterLateUpdate(World& world) override;
  void EndFrame(World& world) override;
  // The pointer is read from the input service at the frame start.
  bool RunsAfter(const Subsystem& other) const override;
  // Draws everything (the graphics service calls this after the 3D pass).
  void Draw(render::Renderer& r);

 private:
  std::vector<Graphic*> DrawOrder() const;
  World& world_;
  Graphics& graphics_;
  struct ImButton {
    render::Rect rect;  // bottom-left origin
    std::string texture;
    std::string label;
  };
  std::vector<ImButton> buttons_;
  Vec2 pointer_{-1, -1};     // pixels
  bool pointerDown_ = false;
  bool pointerWasDown_ = false;
  Vec2 pressAt_{-1, -1};     // where the current press began, pixels
  std::vector<Canvas*> canvases_;  // this frame's, kept for their room
};

}  // namespace kv
