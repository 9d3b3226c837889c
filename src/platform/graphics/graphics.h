// The world's view of the renderer: cameras, mesh renderers, lights and
// particle effects as components, resources by name, the visibility hooks
// and screenshots. Works the same over the GL and the null renderer, so a
// headless run still gets its visible/invisible callbacks.
#pragma once

#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/subsystem.h"
#include "platform/render/renderer.h"

namespace kv {

class Camera;
class MeshRenderer;
class ParticleEffect;
class World;

class Graphics : public Subsystem {
 public:
  // Takes the renderer; with none, a null renderer of 1280 x 720 is made.
  explicit Graphics(std::unique_ptr<render::Renderer> renderer = nullptr, std::string contentRoot = {});
  ~Graphics() override;

  render::Renderer& renderer() { return *renderer_; }
  // Screen size in pixels (the render target).
  render::Size screenSize() const { return renderer_->RenderSize(); }

  // ---- resources by name ----
  // Meshes: the primitives "box", "sphere", "cylinder", "capsule", "cone",
  // "plane" (10 x 10), "quad" (1 x 1), all about 1 unit, or a registered mesh.
  render::MeshId Mesh(std::string_view name);
  render::MeshId RegisterMesh(const std::string& name, const render::MeshData& data);
  // Textures: registered ones, else assets/textures/NAME.png.
  render::TextureId Texture(std::string_view name);
  // A painted texture under `name`; it goes to the GPU when first looked up
  // (art a scene never shows costs no upload at start-up).
  void RegisterTexture(const std::string& name, render::Image image, const render::TextureSettings& settings = {});
  // The same, painted only when first looked up: `paint` must own what it reads.
  void RegisterTexture(const std::string& name, std::function<render::Image()> paint,
                       const render::TextureSettings& settings = {});
  // Whether a texture of that name was registered (files are not looked at).
  bool HasTexture(std::string_view name) const {
    return textures_.find(name) != textures_.end() || painted_.find(name) != painted_.end();
  }
  // Materials: registered ones, else those of assets/materials.json.
  render::MaterialId Material(std::string_view name);
  render::MaterialId RegisterMaterial(const std::string& name, const render::Material& m);
  // Reads assets/materials.json; false (and a message naming the file, the
  // material and the field) when it is broken.
  bool LoadMaterialLibrary(std::string* error = nullptr);

  // ---- overlays ----
  // Drawn after the 3D pass every frame, in the order added (the UI).
  void AddOverlay(std::function<void(render::Renderer&)> draw) { overlays_.push_back(std::move(draw)); }

  // ---- drawing ----
  // Off: the frames run as over the null renderer (visibility hooks,
  // particle effects and the UI go on as before) but nothing is drawn
  // except a due screenshot; on again, the next frame is drawn whole from
  // the world as it stands (drawing keeps nothing from earlier frames).
  // For runs that look at a few chosen frames only.
  void SetDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }

  // ---- screenshots ----
  // Writes a PNG of the first frame rendered at or after `gameSeconds`.
  void RequestScreenshot(std::string path, double gameSeconds);
  bool screenshotTaken() const { return screenshotTaken_; }
  bool screenshotFailed() const { return screenshotFailed_; }

  // ---- visibility ----
  // Whether any enabled camera of `world` has the world box in its view now.
  bool SeenByAnyCamera(World& world, const render::Aabb& worldBox);
  bool AnyCamera(World& world);  // some camera is enabled

  // The renderer's environment with the sky, ambient light and fog of the
  // world's RenderSettings and the sun of its Light, as frames are drawn.
  render::Environment SceneEnvironment(World& world) const;

  // ---- frame hooks ----
  void AfterLateUpdate(World& world) override;  // particle effects advance
  void Visibility(World& world) override;
  void Render(World& world) override;
  // Warms the renderer up on what the scene may draw (Renderer::WarmUp):
  // every mesh renderer, shown or not yet, and in a scene with meshes the
  // particle looks, so that its first frames compile nothing.
  void SceneLoaded(World& world) override;

 private:
  std::unique_ptr<render::Renderer> renderer_;
  std::string contentRoot_;
  std::map<std::string, render::MeshId, std::less<>> meshes_;
  std::map<std::string, render::TextureId, std::less<>> textures_;
  std::map<std::string, std::pair<std::function<render::Image()>, render::TextureSettings>, std::less<>>
      painted_;  // not yet painted or uploaded
  std::map<std::string, render::MaterialId, std::less<>> materials_;
  bool libraryLoaded_ = false;
  std::vector<std::function<void(render::Renderer&)>> overlays_;
  std::vector<MeshRenderer*> listening_;  // renderers whose objects take visibility hooks
  // Per renderer of listening_, whether it was seen in the last frame (-1:
  // it was disabled or not listening then).
  std::vector<int8_t> seen_;
  uint64_t listeningVersion_ = 0;         // the world's version when listening_ was gathered
  std::vector<const MeshRenderer*> gone_;  // seen in the last frame, not enabled and listening now
  std::vector<Camera*> enabledCameras_;
  std::vector<ParticleEffect*> effects_;  // this frame's, kept for their room
  // The world's cameras, gathered again only when its objects change; which
  // of them are enabled is asked at every use.
  const std::vector<Camera*>& Cameras(World& world);
  std::vector<Camera*> cameras_;
  const World* camerasWorld_ = nullptr;
  uint64_t camerasVersion_ = 0;
  struct Shot {
    std::string path;
    double at;
  };
  std::optional<Shot> shot_;
  bool screenshotTaken_ = false;
  bool screenshotFailed_ = false;
  bool drawing_ = true;
};

// The screen size in pixels of the world's graphics service; 1280 x 720
// when it has none (bare test worlds).
Vec2 ScreenSize(const World& world);

}  // namespace kv
