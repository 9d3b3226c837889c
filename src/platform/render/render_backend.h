// Mesh handle the GL backend keeps for its own blob-shadow quad (the
// renderer never hands out 0).
inline constexpr uint32_t kBlobMeshId = 0;

// What the renderer hands its backends (private to this folder). The
// common code in renderer.cpp owns handles, materials, culling and the
// shadow box; a backend only turns a prepared frame into pixels.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/mesh_data.h"
#include "platform/render/mesh_sections.h"
#include "platform/render/particles.h"
#include "platform/render/render_types.h"
#include "platform/render/ui_types.h"

namespace kv::render {

class FontLibrary;
struct DeviceSettings;

struct MeshDraw {
  MeshId mesh;
  Mat4 transform{1.0f};
  Aabb worldBounds;
  uint32_t firstMaterial = 0;  // into FrameData::materialSlots
  uint32_t materialCount = 0;  // at least 1
  uint32_t layer = 1;
  bool castShadows = true;
  bool mirrored = false;  // negative determinant: winding flips
  std::shared_ptr<const std::vector<MeshSection>> sections;  // set for a mesh culled section by section
  // Level of detail: drawn where the camera is lodMin <= distance < lodMax
  // metres away, measured per section's square when lodByCell, else to lodBox.
  float lodMin = 0;
  float lodMax = std::numeric_limits<float>::infinity();
  bool lodByCell = false;
  Aabb lodBox;  // world space
};

// A section of a sectioned mesh draw that a camera sees.
struct VisibleSection {
  uint32_t section = 0;  // into MeshDraw::sections
  float distance = 0;    // metres from the camera to the section's box
};

struct EmitterDraw {
  const ParticleEmitter* emitter = nullptr;
  Aabb bounds;
  uint32_t layer = 1;
};

struct CameraView {
  Camera camera;
  CameraMatrices matrices;
  Frustum frustum;
  float aspect = 1.0f;
  int x = 0, y = 0, width = 0, height = 0;  // viewport in render-target pixels
  std::vector<uint32_t> visibleMeshes;      // into FrameData::meshes
  // Per visible mesh: its seen sections, [first, first + count) of
  // visibleSections, near to far (count 0 for a mesh drawn whole).
  std::vector<std::pair<uint32_t, uint32_t>> sectionSpans;
  std::vector<VisibleSection> visibleSections;
  std::vector<uint32_t> visibleEmitters;    // into FrameData::emitters
};

struct ShadowView {
  bool active = false;
  Mat4 viewProjection{1.0f};
  float texelWorld = 0.0f;        // metres covered by one shadow-map texel
  std::vector<uint32_t> casters;  // into FrameData::meshes
};

struct UiCommand {
  enum class Kind { Quad, Panel, Text };
  Kind kind = Kind::Quad;
  UiQuad quad;             // Quad
  Rect rect;               // Panel, Text
  PanelStyle panel;        // Panel
  TextStyle text;          // Text
  uint32_t textIndex = 0;  // into FrameData::texts
};

struct FrameData {
  Environment environment;
  std::vector<MeshDraw> meshes;
  std::vector<MaterialId> materialSlots;
  std::vector<EmitterDraw> emitters;
  std::vector<Sphere> blobs;        // blob shadows: ground point, radius
  bool blobsActive = false;         // blob technique in use this frame
  std::vector<CameraView> cameras;  // sorted by depth
  ShadowView shadow;
  std::vector<UiCommand> ui;
  std::vector<std::string> texts;
  const std::unordered_map<uint32_t, Material>* materials = nullptr;

  const Material* FindMaterial(MaterialId id) const {
    if (!materials) return nullptr;
    auto it = materials->find(id.value);
    return it == materials->end() ? nullptr : &it->second;
  }
  void Clear() {
    meshes.clear();
    materialSlots.clear();
    emitters.clear();
    blobs.clear();
    blobsActive = false;
    cameras.clear();
    shadow = ShadowView{};
    ui.clear();
    texts.clear();
  }
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  virtual bool IsOffscreen() const = 0;
  // True on software rasterizers (llvmpipe and friends).
  virtual bool SoftwareRasterizer() const = 0;
  virtual Size RenderSize() const = 0;
  virtual Size WindowSize() const = 0;
  virtual Size DrawableSize() const = 0;
  virtual bool SetRenderSize(Size size) = 0;
  virtual bool SetFullscreen(bool on) = 0;
  virtual bool IsFullscreen() const = 0;
  virtual bool SetVsync(bool on) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void* NativeWindow() const = 0;

  // `id` is the handle's value; an existing id is replaced.
  virtual bool UploadMesh(uint32_t id, const MeshData& data) = 0;
  virtual void DestroyMesh(uint32_t id) = 0;
  virtual bool UploadTexture(uint32_t id, const Image& image, const TextureSettings& settings) = 0;
  virtual void DestroyTexture(uint32_t id) = 0;

  // Draws and presents; fills the GPU side of the stats.
  virtual bool RenderFrame(const FrameData& frame, FontLibrary& fonts, FrameStats& stats) = 0;
  virtual bool Capture(Image& out) const = 0;
  // Draws `frame` (see Renderer::WarmUp) so that the device compiles what it
  // needs, into one pixel and without presenting; every mesh slot is sent
  // as one triangle. The next frame covers the pixel.
  virtual bool WarmUp(const FrameData& frame, FrameStats& stats) { return true; }
  // The next frame keeps its pixels for Capture (see Renderer::KeepFrame).
  virtual void KeepNextFrame() {}
};

// Factories (gl_backend.cpp, null_backend.cpp). nullptr on failure, logged.
std::unique_ptr<RenderBackend> CreateGlBackend(const DeviceSettings& settings);
std::unique_ptr<RenderBackend> CreateNullBackend(const DeviceSettings& settings);

}  // namespace kv::render
