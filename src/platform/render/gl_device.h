// The SDL window, its GL 3.3 core context and the render target the frame
// is drawn into when it cannot go straight to the window (private to this
// folder).
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "platform/render/gl_common.h"
#include "platform/render/renderer.h"

namespace kv::render {

class GlDevice {
 public:
  GlDevice() = default;
  ~GlDevice();
  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  // Window, context and render target. False (logged) on any failure.
  bool Open(const DeviceSettings& settings);

  bool Offscreen() const { return offscreen_; }
  bool Software() const { return software_; }
  Size TargetSize() const { return target_; }
  Size WindowSize() const;
  Size DrawableSize() const;
  bool ResizeTarget(Size size);
  bool SetFullscreen(bool on);
  bool IsFullscreen() const;
  bool SetVsync(bool on);
  void SetTitle(const std::string& title);
  SDL_Window* Window() const { return window_; }

  // The framebuffer this frame is drawn into, chosen at the start of each
  // frame: the window's own when the window is on screen at the target's
  // size (nothing to copy at present: a full-screen blit costs a software
  // rasterizer several milliseconds), else the render target.
  GLuint BeginFrame();
  // How many triangles the 3D pass sends to the driver at a time (0: the
  // whole frame at once). A swap waits until the whole frame is rasterized,
  // and a software rasterizer only starts filling pixels (on threads of its
  // own) once draws are flushed to it: a frame sent as one leaves one of two
  // cores idle while the game's thread shades the vertices, and the game's
  // thread idle while the rasterizer fills. Sent in parts, the rasterizer
  // fills the first parts while the later ones are shaded. Only for a frame
  // drawn straight into the window: offscreen, frames already overlap (the
  // device waits for the frame before the last) and each part costs the
  // rasterizer another pass over its tiles. Off unless KELVANE_FRAME_PART
  // asks: on two cores under llvmpipe the parts won no time back.
  int64_t PartTriangles() const;
  // The next presented frame keeps its pixels for ReadTarget even when it
  // is drawn straight into the window.
  void KeepNextFrame() { keepNext_ = true; }
  // Shows the frame: a window drawn into directly just swaps; the render
  // target is blitted to the window (letterboxed) and swapped; offscreen,
  // where nobody sees the window, the frame is only flushed. Returns the
  // steady clock (ns) when the swap returned, 0 when nothing was presented.
  int64_t Present();
  // The last frame's pixels, opaque, top row first.
  bool ReadTarget(Image& out) const;

 private:
  bool CreateTarget(Size size);
  void DestroyTarget();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoUp_ = false;
  bool offscreen_ = false;
  bool software_ = false;
  bool followWindow_ = false;
  GLuint fbo_ = 0;
  GLuint colorTex_ = 0;
  GLuint depthRb_ = 0;
  Size target_;
  bool direct_ = false;    // this frame goes straight into the window
  bool keepNext_ = false;  // read the next direct frame back before its swap
  // Offscreen: the frames sent to the rasterizer and not yet waited for,
  // oldest first; at most queuedFrames_ of them stay behind the one drawn.
  std::vector<GLsync> inFlight_;
  int queuedFrames_ = 1;
  int64_t partTriangles_ = 0;  // as one: parts paid nothing on two cores (KELVANE_FRAME_PART to try)
  bool keptValid_ = false;
  Image kept_;
};

}  // namespace kv::render
