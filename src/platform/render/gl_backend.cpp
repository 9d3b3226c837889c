// The GL backend: device + resources + 3D passes + UI pass.
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/core/log.h"
#include "platform/render/gl_device.h"
#include "platform/render/gl_resources.h"
#include "platform/render/gl_scene.h"
#include "platform/render/gl_ui.h"
#include "platform/render/render_backend.h"

namespace kv::render {
namespace {

class GlBackend final : public RenderBackend {
 public:
  bool Open(const DeviceSettings& s) {
    if (!device_.Open(s)) return false;
    // KELVANE_WARM_UP=0 leaves the warm-up out, to compare.
    const char* warm = std::getenv("KELVANE_WARM_UP");
    warmUp_ = !(warm && std::string_view(warm) == "0");
    // GL objects below need the context; they are destroyed before it.
    resources_ = std::make_unique<GlResources>();
    scene_ = std::make_unique<GlScene>();
    ui_ = std::make_unique<GlUi>();
    if (!resources_->Init() || !scene_->Init(s.shaderDialect, *resources_) || !ui_->Init(s.shaderDialect)) {
      Log("render: GL backend setup failed (shaders or buffers)");
      return false;
    }
    return true;
  }

  ~GlBackend() override {
    ui_.reset();
    scene_.reset();
    resources_.reset();
  }

  bool IsOffscreen() const override { return device_.Offscreen(); }
  bool SoftwareRasterizer() const override { return device_.Software(); }
  Size RenderSize() const override { return device_.TargetSize(); }
  Size WindowSize() const override { return device_.WindowSize(); }
  Size DrawableSize() const override { return device_.DrawableSize(); }
  bool SetRenderSize(Size size) override { return device_.ResizeTarget(size); }
  bool SetFullscreen(bool on) override { return device_.SetFullscreen(on); }
  bool IsFullscreen() const override { return device_.IsFullscreen(); }
  bool SetVsync(bool on) override { return device_.SetVsync(on); }
  void SetTitle(const std::string& title) override { device_.SetTitle(title); }
  void* NativeWindow() const override { return device_.Window(); }

  bool UploadMesh(uint32_t id, const MeshData& data) override { return resources_->UploadMesh(id, data); }
  void DestroyMesh(uint32_t id) override { resources_->DestroyMesh(id); }
  bool UploadTexture(uint32_t id, const Image& image, const TextureSettings& settings) override {
    return resources_->UploadTexture(id, image, settings);
  }
  void DestroyTexture(uint32_t id) override { resources_->DestroyTexture(id); }

  bool RenderFrame(const FrameData& frame, FontLibrary& fonts, FrameStats& stats) override {
    const GLuint target = device_.BeginFrame();
    const Size size = device_.TargetSize();
    scene_->SetPartTriangles(device_.PartTriangles());
    bool ok = scene_->Render(frame, *resources_, target, size, stats);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ok = ui_->Render(frame, *resources_, fonts, size, stats) && ok;
    stats.presentedNs = device_.Present();
    return gl::CheckErrors("present") && ok;
  }

  bool WarmUp(const FrameData& frame, FrameStats& stats) override {
    if (!warmUp_) return true;
    // Into the target the next frame draws into: the compiled code depends
    // on the buffers' formats too.
    const GLuint target = device_.BeginFrame();
    scene_->SetPartTriangles(0);
    scene_->SetWarmUp(true);
    const bool ok = scene_->Render(frame, *resources_, target, device_.TargetSize(), stats);
    scene_->SetWarmUp(false);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    return gl::CheckErrors("warm-up") && ok;
  }

  bool Capture(Image& out) const override { return device_.ReadTarget(out); }
  void KeepNextFrame() override { device_.KeepNextFrame(); }

 private:
  GlDevice device_;
  std::unique_ptr<GlResources> resources_;
  std::unique_ptr<GlScene> scene_;
  std::unique_ptr<GlUi> ui_;
  bool warmUp_ = true;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(const DeviceSettings& settings) {
  auto backend = std::make_unique<GlBackend>();
  if (!backend->Open(settings)) return nullptr;
  return backend;
}

}  // namespace kv::render
