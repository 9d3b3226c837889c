// The GL backend: device + resources + 3D passes + UI pass.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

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
    // KELVANE_FRAME_PARTS=FILE writes where each frame's time went, a line a
    // frame, when the renderer closes (to find what makes a slow frame).
    if (const char* path = std::getenv("KELVANE_FRAME_PARTS"); path && *path) partsFile_ = path;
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
    WriteFrameParts();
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
    FrameParts parts;
    if (partsFile_) parts.begin = Clocks();
    const GLuint target = device_.BeginFrame();
    const Size size = device_.TargetSize();
    scene_->SetPartTriangles(device_.PartTriangles());
    bool ok = scene_->Render(frame, *resources_, target, size, stats);
    if (partsFile_) parts.scene = Clocks();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ok = ui_->Render(frame, *resources_, fonts, size, stats) && ok;
    if (partsFile_) parts.ui = Clocks();
    stats.presentedNs = device_.Present();
    if (partsFile_) {
      parts.present = Clocks();
      parts.draws = stats.drawCalls;
      parts.triangles = stats.triangles;
      parts.programs = stats.programsBuilt;
      frameParts_.push_back(parts);
    }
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

  // Steady clock, the calling thread's CPU and the process's CPU, in ns.
  struct Stamp {
    int64_t wall = 0, thread = 0, process = 0;
  };
  struct FrameParts {
    Stamp begin, scene, ui, present;
    int draws = 0;
    int64_t triangles = 0;
    int programs = 0;
  };
  static Stamp Clocks() {
    auto ns = [](clockid_t id) {
      timespec t{};
      clock_gettime(id, &t);
      return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return Stamp{ns(CLOCK_MONOTONIC), ns(CLOCK_THREAD_CPUTIME_ID), ns(CLOCK_PROCESS_CPUTIME_ID)};
  }
  void WriteFrameParts() const {
    if (!partsFile_) return;
    std::FILE* f = std::fopen(partsFile_, "w");
    if (!f) {
      Log(std::string("render: cannot write the frame parts to ") + partsFile_);
      return;
    }
    // Microseconds: the game's own work since the last present (wall and
    // its thread's CPU), the 3D pass and the UI pass (wall and CPU: the
    // rest is waiting for the rasterizer), the present (offscreen: the wait
    // for the frame before), the process's CPU over the frame.
    std::fprintf(f, "# frame game_us game_cpu_us scene_us scene_cpu_us ui_us ui_cpu_us present_us process_cpu_us draws triangles programs\n");
    for (size_t i = 0; i < frameParts_.size(); ++i) {
      const FrameParts& p = frameParts_[i];
      const Stamp& last = i ? frameParts_[i - 1].present : p.begin;
      std::fprintf(f, "%zu %lld %lld %lld %lld %lld %lld %lld %lld %d %lld %d\n", i,
                   static_cast<long long>((p.begin.wall - last.wall) / 1000),
                   static_cast<long long>((p.begin.thread - last.thread) / 1000),
                   static_cast<long long>((p.scene.wall - p.begin.wall) / 1000),
                   static_cast<long long>((p.scene.thread - p.begin.thread) / 1000),
                   static_cast<long long>((p.ui.wall - p.scene.wall) / 1000),
                   static_cast<long long>((p.ui.thread - p.scene.thread) / 1000),
                   static_cast<long long>((p.present.wall - p.ui.wall) / 1000),
                   static_cast<long long>((p.present.process - last.process) / 1000), p.draws,
                   static_cast<long long>(p.triangles), p.programs);
    }
    std::fclose(f);
  }
  const char* partsFile_ = nullptr;
  std::vector<FrameParts> frameParts_;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(const DeviceSettings& settings) {
  auto backend = std::make_unique<GlBackend>();
  if (!backend->Open(settings)) return nullptr;
  return backend;
}

}  // namespace kv::render
