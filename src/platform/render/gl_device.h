// The SDL window, its GL 3.3 core context and the render target the frame
// is drawn into when it cannot go straight to the window (private to this
// folder).
#pragma once

#include <SDL2/SDL.h>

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
  GLsync inFlight_ = nullptr;  // offscreen: the last frame sent to the rasterizer
  bool keptValid_ = false;
  Image kept_;
};

}  // namespace kv::render
