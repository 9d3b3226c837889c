// The renderer: window, GL device and drawing, behind a plain API.
//
// Resources (meshes, textures, materials) are retained and addressed by
// handles. Drawing is submitted per frame:
//
//   renderer->BeginFrame();
//   renderer->AddCamera(camera);                 // any number, sorted by depth
//   renderer->DrawMesh(mesh, transform, {mat});  // culled per camera, batched
//   renderer->DrawParticles(emitter);
//   renderer->DrawText("Lap 2/3", rect, style);  // UI: after 3D, painter's order
//   renderer->EndFrame();                         // renders, presents
//
// The GL backend renders into its own framebuffer of RenderSize() and then
// blits it to the window, so a capture is the same on screen and offscreen.
// The null backend keeps all the bookkeeping (handles, culling, stats, text
// measuring) and draws nothing, so the game runs with no window or GPU.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/mesh_data.h"
#include "platform/render/particles.h"
#include "platform/render/render_types.h"
#include "platform/render/ui_types.h"

namespace kv::render {

enum class Backend {
  Gl,    // SDL2 window + OpenGL 3.3 core
  Null,  // no video, no GL: every call is accepted and nothing is drawn
};

enum class ShaderDialect {
  Glsl330,  // desktop: #version 330 core
  Essl300,  // phones: #version 300 es + precision header (desktop needs ARB_ES3_compatibility)
};

struct DeviceSettings {
  Backend backend = Backend::Gl;     // which implementation to create
  std::string title = "Kelvane";     // window title
  int width = 1280;                  // pixels: window and render target width
  int height = 720;                  // pixels: window and render target height
  bool fullscreen = false;           // start in desktop fullscreen
  bool vsync = true;                 // wait for the display's refresh on present
  bool offscreen = false;            // force SDL's offscreen video driver (also chosen when there is no display)
  bool renderFollowsWindow = false;  // resize the render target with the window's drawable
  ShaderDialect shaderDialect = ShaderDialect::Glsl330;  // GLSL flavour the shaders are compiled as
  std::string fontFamily = "DejaVu Sans";                // fontconfig family for text (regular and bold)
};

class Renderer {
 public:
  // Opens the window and GL context (or the null backend). Returns nullptr
  // and logs why when the window or GL context cannot be made.
  static std::unique_ptr<Renderer> Create(const DeviceSettings& settings);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Backend GetBackend() const;
  // True when the offscreen video driver is in use (or the null backend).
  bool IsOffscreen() const;

  // --- Window -------------------------------------------------------------
  Size RenderSize() const;        // render target, pixels
  Size WindowSize() const;        // window in screen coordinates
  Size DrawableSize() const;      // window in pixels (differs on high-DPI screens)
  bool SetRenderSize(Size size);  // resizes the render target
  bool SetFullscreen(bool on);    // desktop fullscreen; false if the platform refused
  bool IsFullscreen() const;
  bool SetVsync(bool on);  // false if the driver refused
  void SetTitle(const std::string& title);
  // Window pixel (origin top-left, as SDL reports mouse and touch) to UI
  // pixel (origin bottom-left of the render target). Outside: beyond range.
  Vec2 WindowToRender(const Vec2& windowPoint) const;
  // The SDL_Window* for platform code (input); nullptr in the null backend.
  void* NativeWindow() const;

  // --- Resources ----------------------------------------------------------
  MeshId CreateMesh(const MeshData& data);             // {} when the data is invalid
  bool UpdateMesh(MeshId mesh, const MeshData& data);  // replaces geometry (slots may change)
  void DestroyMesh(MeshId mesh);
  // Levels of detail: from `distance` metres away from the camera on, `far`
  // is drawn in the place of `mesh`, with the same transform and materials
  // (and `far`'s own level of detail further out). Two sectioned meshes of
  // the same pieces switch section by section, by the distance to each
  // section's square of ground; otherwise the whole mesh switches, by the
  // distance to `mesh`'s box. Only `mesh` casts shadows. A `far` of {} or a
  // distance <= 0 removes the level. False when either mesh is unknown or
  // the chain would loop.
  bool SetMeshLod(MeshId mesh, MeshId far, float distance);
  // Materials of the mesh's own, used whatever materials DrawMesh is given:
  // for a level of detail that needs a look of its own (the pictures of
  // impostor cards). Empty: the caller's materials again. False when the
  // mesh is unknown.
  bool SetMeshMaterials(MeshId mesh, std::span<const MaterialId> materials);
  Aabb MeshBounds(MeshId mesh) const;  // local space
  int MeshSlotCount(MeshId mesh) const;

  TextureId CreateTexture(const Image& image, const TextureSettings& settings = {});
  TextureId LoadTexture(const std::string& pngPath, const TextureSettings& settings = {});  // PNG/JPEG/TGA
  void DestroyTexture(TextureId texture);
  Size TextureSize(TextureId texture) const;

  MaterialId CreateMaterial(const Material& material);
  bool SetMaterial(MaterialId id, const Material& material);  // edits in place: every user changes
  const Material* GetMaterial(MaterialId id) const;
  void DestroyMaterial(MaterialId id);

  // --- Scene ----------------------------------------------------------------
  void SetEnvironment(const Environment& environment);
  const Environment& GetEnvironment() const;

  // --- Frame ----------------------------------------------------------------
  void BeginFrame();
  void AddCamera(const Camera& camera);
  // One material per slot; missing slots reuse the last material given.
  void DrawMesh(MeshId mesh, const Mat4& transform, std::span<const MaterialId> materials,
                const DrawOptions& options = {});
  void DrawMesh(MeshId mesh, const Mat4& transform, std::initializer_list<MaterialId> materials,
                const DrawOptions& options = {});
  void DrawMesh(MeshId mesh, const Mat4& transform, MaterialId material, const DrawOptions& options = {});
  // The emitter must outlive EndFrame.
  void DrawParticles(const ParticleEmitter& emitter, uint32_t layer = 1);
  // A soft round shadow of `radius` metres lying on the ground at
  // `groundPoint` (found by the caller, e.g. a ray down from the object).
  // Drawn only while the blob technique is in use; cheap to always submit.
  void DrawBlobShadow(const Vec3& groundPoint, float radius);
  // The technique this device uses for the current ShadowSettings
  // (Auto resolved: Map on GPUs and in the null backend, Blob on software).
  ShadowTechnique ActiveShadowTechnique() const;

  void DrawQuad(const UiQuad& quad);
  void DrawRect(const Rect& rect, const Color& color);
  void DrawImage(const Rect& rect, TextureId texture, const Color& tint = {1, 1, 1, 1});
  void DrawPanel(const Rect& rect, const PanelStyle& style = {});
  // UTF-8 text placed inside `rect` by the style's alignment; '\n' breaks lines.
  void DrawText(std::string_view utf8, const Rect& rect, const TextStyle& style = {});
  // Size in pixels the text takes when drawn (the same in both backends
  // when the font is installed; estimated otherwise).
  Vec2 MeasureText(std::string_view utf8, float size, bool bold = false) const;

  // Renders every camera, then the UI, then presents. False if GL failed.
  bool EndFrame();

  // --- Warm-up (between frames, e.g. right after a scene load) -----------
  // A software rasterizer compiles the code of each program and draw state
  // at its first draw (tens of milliseconds each): whichever frame first
  // shows a mesh, a material or a particle look would stall. Queue what a
  // scene may draw, then WarmUp() sends each once (a triangle, a particle)
  // into one pixel that the next frame paints over, so that the compiling
  // happens now. Each level of detail of a mesh is warmed with it.
  void WarmUpMesh(MeshId mesh, std::span<const MaterialId> materials);
  void WarmUpParticles(const EmitterSettings& settings);
  // Draws the queue and empties it; false if GL failed (nothing to do in
  // the null backend).
  bool WarmUp();
  const FrameStats& Stats() const;

  // Last rendered frame as RGBA8, top row first. False before the first
  // frame and in the null backend. A frame drawn straight into an on-screen
  // window is read back only when KeepFrame was called before its EndFrame
  // (otherwise Capture reads the window's front buffer, where drivers allow).
  bool Capture(Image& out) const;
  void KeepFrame();

  struct State;

 private:
  explicit Renderer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kv::render
