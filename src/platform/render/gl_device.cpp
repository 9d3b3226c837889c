#include "platform/render/gl_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <sched.h>
#include <unistd.h>
#endif

namespace kv::render {
namespace {

// Mesa's software rasterizer sizes its thread pool from the machine's CPU
// count, not from the cores this process may run on; pinned to a few cores
// it would oversubscribe them. Only a hint: set when the user has not.
void MatchSoftwareRasterizerThreads() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (std::getenv("LP_NUM_THREADS")) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return;
  const int allowed = CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (allowed > 0 && allowed < online) setenv("LP_NUM_THREADS", std::to_string(allowed).c_str(), 0);
#endif
}

// Offscreen when asked, when the environment picks SDL's offscreen driver,
// or when a desktop has no display to open a window on.
bool WantOffscreen(const DeviceSettings& s) {
  if (s.offscreen) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string_view(driver) == "offscreen") return true;
#if defined(__linux__) && !defined(__ANDROID__)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return true;
#endif
  return false;
}

}  // namespace

GlDevice::~GlDevice() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    for (GLsync f : inFlight_) glDeleteSync(f);
    DestroyTarget();
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlDevice::Open(const DeviceSettings& s) {
  const bool wantOffscreen = WantOffscreen(s);
  if (wantOffscreen) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      const char* current = SDL_GetCurrentVideoDriver();
      if (!current || std::string_view(current) != "offscreen") {
        Log("render: SDL video already runs on another driver; cannot switch to offscreen");
      }
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  MatchSoftwareRasterizerThreads();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log(std::string("render: SDL video init failed: ") + SDL_GetError());
    return false;
  }
  videoUp_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  offscreen_ = driver && std::string_view(driver) == "offscreen";
  followWindow_ = s.renderFollowsWindow;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  // Offscreen every frame goes through the render target, never into the
  // window's own surface: that needs no depth and no second colour buffer
  // (3.7 MB each at 1280x720 on a software rasterizer).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, offscreen_ ? 0 : 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, offscreen_ ? 0 : 1);

  const int w = std::max(s.width, 1), h = std::max(s.height, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    Log(std::string("render: cannot create window: ") + SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log(std::string("render: cannot create a GL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    Log(std::string("render: cannot make the GL context current: ") + SDL_GetError());
    return false;
  }
  if (epoxy_gl_version() < 33) {
    Log("render: GL " + std::to_string(epoxy_gl_version()) + " is below the 3.3 the renderer needs");
    return false;
  }
  SetVsync(s.vsync);
  // In a window frames go straight into its surface, and BeginFrame makes
  // the render target only while they cannot (a drawable of another size):
  // none is held meanwhile (7.4 MB at 1280x720 on a software rasterizer,
  // through a race's loading).
  if (offscreen_) {
    if (!CreateTarget(Size{w, h})) return false;
  } else {
    target_ = Size{w, h};
  }
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
    if (renderer.find(name) != std::string::npos) software_ = true;
  }
  // KELVANE_FRAME_PART=N sends N triangles at a time (0: the whole frame), to compare.
  if (const char* part = std::getenv("KELVANE_FRAME_PART")) partTriangles_ = std::max(0L, std::atol(part));
  // KELVANE_FRAMES_QUEUED=N lets N offscreen frames queue behind the one drawn (0-3), to compare.
  if (const char* queued = std::getenv("KELVANE_FRAMES_QUEUED")) queuedFrames_ = std::clamp(std::atoi(queued), 0, 3);
  Log("render: " + renderer + ", GL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
      (offscreen_ ? ", offscreen" : ""));
  return true;
}

bool GlDevice::CreateTarget(Size size) {
  DestroyTarget();
  glGenFramebuffers(1, &fbo_);
  glGenTextures(1, &colorTex_);
  glGenRenderbuffers(1, &depthRb_);
  // The colour is a texture stored as BGRA (what an unsized RGBA texture
  // given BGRA bytes becomes): the UI pass attaches it alone, and llvmpipe
  // draws simple 2D quads much faster into such a buffer with no depth.
  glBindTexture(GL_TEXTURE_2D, colorTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.width, size.height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log("render: render target " + std::to_string(size.width) + "x" + std::to_string(size.height) +
        " is incomplete (status " + std::to_string(status) + ")");
    DestroyTarget();
    return false;
  }
  target_ = size;
  return gl::CheckErrors("render target");
}

void GlDevice::DestroyTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorTex_) glDeleteTextures(1, &colorTex_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  fbo_ = colorTex_ = depthRb_ = 0;
}

bool GlDevice::ResizeTarget(Size size) {
  if (size == target_ && fbo_) return true;
  const Size old = target_;
  if (CreateTarget(size)) return true;
  CreateTarget(old);  // keep drawing at the old size
  return false;
}

Size GlDevice::WindowSize() const {
  Size s;
  if (window_) SDL_GetWindowSize(window_, &s.width, &s.height);
  return s;
}

Size GlDevice::DrawableSize() const {
  Size s;
  if (window_) SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
  return s;
}

bool GlDevice::SetFullscreen(bool on) {
  if (!window_) return false;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log(std::string("render: fullscreen switch refused: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool GlDevice::IsFullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool GlDevice::SetVsync(bool on) {
  if (!context_) return false;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    Log(std::string("render: swap interval refused: ") + SDL_GetError());
    return false;
  }
  return true;
}

void GlDevice::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Reads a framebuffer's colour (GL rows bottom-up) into an opaque top-down image.
bool ReadPixels(GLuint fbo, GLenum buffer, Size size, Image& out) {
  const int w = size.width, h = size.height;
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (!gl::CheckErrors("capture")) return false;
  out.width = w;
  out.height = h;
  out.rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(raw.data() + static_cast<size_t>(h - 1 - y) * row, row, out.rgba.data() + static_cast<size_t>(y) * row);
  }
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

}  // namespace

GLuint GlDevice::BeginFrame() {
  const Size drawable = DrawableSize();
  if (followWindow_ && drawable.width > 0 && drawable.height > 0 && !(drawable == target_)) {
    ResizeTarget(drawable);
  }
  direct_ = !offscreen_ && window_ && drawable == target_;
  // The render target exists only while frames go through it.
  if (direct_ && fbo_) {
    DestroyTarget();
  } else if (!direct_ && !fbo_ && target_.width > 0 && target_.height > 0) {
    CreateTarget(target_);
  }
  return direct_ ? 0 : fbo_;
}

int64_t GlDevice::PartTriangles() const {
  if (!direct_ || !software_) return 0;
  return partTriangles_;
}

int64_t GlDevice::Present() {
  if (direct_) {
    keptValid_ = keepNext_ && ReadPixels(0, GL_BACK, target_, kept_);
    keepNext_ = false;
    SDL_GL_SwapWindow(window_);
    return SteadyNs();
  }
  keptValid_ = keepNext_ = false;
  if (offscreen_) {
    // Nobody sees an offscreen window: the frame stays in the target. The
    // flush starts the rasterizer on it, as a swap would; nothing throttles
    // an offscreen swap, so the game waits for the frame before this one
    // (at most one frame queued behind the one drawn: a software rasterizer
    // would otherwise hold every frame the game ran ahead, megabytes each).
    inFlight_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    while (static_cast<int>(inFlight_.size()) > queuedFrames_) {
      glClientWaitSync(inFlight_.front(), 0, 2'000'000'000);  // nanoseconds; a lost device must not hang the game
      glDeleteSync(inFlight_.front());
      inFlight_.erase(inFlight_.begin());
    }
    SDL_GL_SwapWindow(window_);
    return SteadyNs();
  }
  const Size drawable = DrawableSize();
  if (drawable.width <= 0 || drawable.height <= 0 || !fbo_) return 0;

  // Fit the target inside the drawable, keeping its aspect (bars if needed).
  const float scale = std::min(static_cast<float>(drawable.width) / target_.width,
                               static_cast<float>(drawable.height) / target_.height);
  const int w = static_cast<int>(target_.width * scale + 0.5f);
  const int h = static_cast<int>(target_.height * scale + 0.5f);
  const int x = (drawable.width - w) / 2, y = (drawable.height - h) / 2;

  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  if (w != drawable.width || h != drawable.height) {
    glViewport(0, 0, drawable.width, drawable.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const bool same = w == target_.width && h == target_.height;
  glBlitFramebuffer(0, 0, target_.width, target_.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);
  return SteadyNs();
}

bool GlDevice::ReadTarget(Image& out) const {
  if (direct_) {
    if (keptValid_) {
      out = kept_;
      return true;
    }
    // Not kept: the window's front buffer shows the last frame on most drivers.
    return ReadPixels(0, GL_FRONT, target_, out);
  }
  if (!fbo_) return false;
  return ReadPixels(fbo_, GL_COLOR_ATTACHMENT0, target_, out);
}

}  // namespace kv::render
