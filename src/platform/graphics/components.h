// Components that put things on screen: cameras, meshes, the sun, the
// scene's atmosphere and particle effects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/render/render_types.h"

namespace kv {

class Graphics;

class Camera : public Component {
  KV_COMPONENT(Camera)
 public:
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClip = 0.3f;          // world units
  float farClip = 1000.0f;        // world units
  Vec4 viewport{0, 0, 1, 1};      // normalized x, y, width, height, origin bottom-left
  int32_t depth = 0;              // lower draws first
  int32_t clear = 0;              // 0 sky, 1 colour, 2 depth only, 3 nothing
  Color background{0, 0, 0, 1};   // with clear = colour
  int32_t cullingMask = -1;       // layers drawn (bit mask over object layers)

  static void Reflect(Fields<Camera>& f);
  // The first enabled camera on an object tagged "MainCamera", else the first enabled camera.
  static Camera* main(World& world);
  render::Camera ToRender() const;
  // Whether a world box is in this camera's view on a target of `size`.
  bool Sees(const render::Aabb& worldBox, render::Size size) const;
  // World point to screen pixels (x, y from the bottom-left; z = depth in world units).
  Vec3 WorldToScreenPoint(const Vec3& p, render::Size size) const;

 private:
  // The view of the last Sees, kept while the pose, lens and aspect stay the same.
  struct View {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 0, nearClip = 0, farClip = 0, aspect = 0;
    render::Frustum frustum;
    uint64_t stamp = 0;  // the transform's world stamp it was taken at: the same stamp, the same pose
  };
  mutable std::optional<View> view_;
};

class MeshRenderer : public Component {
  KV_COMPONENT(MeshRenderer)
 public:
  std::string mesh = "box";            // mesh name (see Graphics::Mesh)
  std::vector<std::string> materials;  // one material name per slot
  Color color{1, 1, 1, 1};             // used as a plain lit material when no materials are named
  bool castShadows = true;

  static void Reflect(Fields<MeshRenderer>& f);
  // Swaps the material of a slot at run time (a burnt look after a crash, say).
  void SetMaterial(int slot, const std::string& name);
  std::vector<std::string> materialNames() const { return materials; }
  int slotCount() const;
  void SetMesh(render::MeshId id);     // a mesh built by code
  render::MeshId meshId();
  const std::vector<render::MaterialId>& materialIds();
  render::Aabb WorldBounds();
  // Whether a camera draws it at this moment: active, enabled and inside
  // the view of an enabled camera (the same test as the visibility hooks).
  bool isVisible();

 private:
  void Resolve();
  Graphics* graphics_ = nullptr;
  render::MeshId meshId_;
  std::vector<render::MaterialId> materialIds_;
  bool resolved_ = false;
};

// The sun: shines along its object's forward.
class Light : public Component {
  KV_COMPONENT(Light)
 public:
  Color color{1, 0.953f, 0.863f, 1};  // rgb
  float intensity = 0.8f;             // multiplier on colour
  bool shadows = true;
  static void Reflect(Fields<Light>& f);
};

// Sky, ambient light and fog of the scene.
class RenderSettings : public Component {
  KV_COMPONENT(RenderSettings)
 public:
  Color skyZenith{0.31f, 0.61f, 0.91f, 1};
  Color skyHorizon{0.85f, 0.93f, 0.97f, 1};
  Color ambientSky{0.66f, 0.76f, 0.90f, 1};
  Color ambientGround{0.55f, 0.48f, 0.40f, 1};
  float ambientIntensity = 0.62f;  // multiplier
  bool fog = true;
  Color fogColor{0.85f, 0.93f, 0.97f, 1};
  float fogStart = 60.0f;          // world units
  float fogEnd = 420.0f;           // world units
  float shadowDistance = 30.0f;    // world units each side of the camera's focus
  static void Reflect(Fields<RenderSettings>& f);
};

// A soft round shadow on the ground under the object, for renderers that
// draw blob shadows instead of a shadow map (software rasterizers). The
// ground is taken to be at the object's origin, `height` higher up.
class BlobShadow : public Component {
  KV_COMPONENT(BlobShadow)
 public:
  float radius = 0.8f;   // metres
  float height = 0.02f;  // metres above the origin (clear of the ground)

  static void Reflect(Fields<BlobShadow>& f);
};

// A particle effect from a preset registered by name (RegisterParticlePreset;
// the game registers its looks at start-up).
class ParticleEffect : public Component {
  KV_COMPONENT(ParticleEffect)
 public:
  std::string preset = "smoke";
  bool playOnAwake = true;    // emit from the start
  int32_t burst = 0;          // particles spawned at once when played
  float duration = 0;         // seconds of emission; 0 = until stopped
  bool destroyWhenDone = false;  // destroy the object once emission ended and every particle died
  float rateScale = 1.0f;     // multiplier on the preset's emission rate

  static void Reflect(Fields<ParticleEffect>& f);
  void Awake() override;
  void Play();
  void Stop();
  bool isPlaying() const { return emitter_ && emitter_->Emitting(); }
  render::ParticleEmitter* emitter() { return emitter_.get(); }
  // Advances by `dt` seconds of game time (the graphics service calls this);
  // not `placed`, the emitter does not follow the object (nothing draws it).
  void Step(float dt, bool placed = true);

 private:
  std::unique_ptr<render::ParticleEmitter> emitter_;
  float playedFor_ = 0;  // seconds
};

// Particle looks by name. Register before the first scene loads (a static
// registrar does); one of the same name is replaced.
void RegisterParticlePreset(const std::string& name, const render::EmitterSettings& settings);
// The settings of a named particle preset (the emitter defaults for unknown names).
render::EmitterSettings ParticlePreset(const std::string& name, bool* known = nullptr);
// The settings of every registered preset.
std::vector<render::EmitterSettings> ParticlePresets();

}  // namespace kv
