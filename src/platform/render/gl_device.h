// The SDL window, its GL 3.3 core context and the render target the frame
// is drawn into before it is blitted to the window (private to this folder).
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

  GLuint TargetFramebuffer() const { return fbo_; }
  // Blits the render target to the window (letterboxed) and swaps.
  void Present();
  // The render target's pixels, opaque, top row first.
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
  GLuint colorRb_ = 0;
  GLuint depthRb_ = 0;
  Size target_;
};

}  // namespace kv::render
