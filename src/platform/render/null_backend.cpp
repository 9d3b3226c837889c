// The null backend: no SDL video, no GL. Accepts every call, draws nothing,
// so servers, tests and headless runs go through the same code as the game.
#include <memory>

#include "platform/render/render_backend.h"
#include "platform/render/renderer.h"

namespace kv::render {
namespace {

// WarmUp and KeepNextFrame are not overridden, so the base class versions apply: the first reports
// success, the second does nothing.
class NullBackend final : public RenderBackend {
 public:
  // Each side is raised to at least 1, so a requested 0 by 0 becomes 1 by 1.
  explicit NullBackend(const DeviceSettings& s)
      : size_{std::max(s.width, 1), std::max(s.height, 1)}, fullscreen_(s.fullscreen) {}

  bool IsOffscreen() const override { return true; }
  bool SoftwareRasterizer() const override { return false; }
  Size RenderSize() const override { return size_; }
  Size WindowSize() const override { return size_; }
  Size DrawableSize() const override { return size_; }
  // The one stored size also answers for the window and the drawable, so all three change
  // together.
  bool SetRenderSize(Size size) override {
    size_ = size;
    return true;
  }
  bool SetFullscreen(bool on) override {
    fullscreen_ = on;
    return true;
  }
  bool IsFullscreen() const override { return fullscreen_; }
  bool SetVsync(bool) override { return true; }
  void SetTitle(const std::string&) override {}
  void* NativeWindow() const override { return nullptr; }

  bool UploadMesh(uint32_t, const MeshData&) override { return true; }
  void DestroyMesh(uint32_t) override {}
  bool UploadTexture(uint32_t, const Image&, const TextureSettings&) override { return true; }
  void DestroyTexture(uint32_t) override {}

  // Reports success without writing to the stats, which keep the values the caller passed in.
  bool RenderFrame(const FrameData&, FontLibrary&, FrameStats&) override { return true; }
  // There are no pixels to hand over, so this reports failure and leaves the image untouched.
  bool Capture(Image&) const override { return false; }

 private:
  Size size_;
  bool fullscreen_ = false;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateNullBackend(const DeviceSettings& settings) {
  return std::make_unique<NullBackend>(settings);
}

}  // namespace kv::render
