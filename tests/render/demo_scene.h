// A small lit scene that exercises the whole renderer: ground, a curving
// road built by hand, trees and rocks from primitives, a two-slot bike
// with its burnt look, exhaust flames and smoke, fog, sky, shadows and a
// HUD. Used by the tests and as a visual reference for the art direction.
#pragma once

#include <vector>

#include "platform/render/renderer.h"

namespace kv::render {

class DemoScene {
 public:
  explicit DemoScene(Renderer& renderer);
  ~DemoScene();  // frees the meshes and materials it made
  DemoScene(const DemoScene&) = delete;
  DemoScene& operator=(const DemoScene&) = delete;

  // Advances the bike along the road and the particles.
  void Update(float dt);
  // Submits cameras, meshes, particles and HUD for one frame (between
  // BeginFrame and EndFrame).
  void Submit();
  // Swaps the bike's body slot to the burnt material and back.
  void SetBurnt(bool burnt) { burnt_ = burnt; }
  // Adds a rear-view mirror camera as an inset at the top centre.
  void SetMirror(bool on) { mirror_ = on; }
  const Camera& MainCamera() const { return camera_; }

 private:
  struct Prop {
    MeshId mesh;
    MaterialId material;
    Mat4 transform;
    float blob = 0.0f;  // blob shadow radius, metres (0 = none)
  };
  Vec3 RoadPoint(float z) const;

  Renderer& r_;
  MeshId ground_, road_, wheel_, body_, rider_;
  MaterialId grass_, roadMat_, kerbMat_, rubber_, paint_, burntPaint_, trim_, riderMat_;
  std::vector<MeshId> meshes_;
  std::vector<MaterialId> materials_;
  std::vector<Prop> props_;
  ParticleEmitter flame_;
  ParticleEmitter smoke_;
  Camera camera_;
  float time_ = 0;
  float bikeZ_ = 0;
  bool burnt_ = false;
  bool mirror_ = false;
};

// One frame of the demo `timeSeconds` into the ride (the scene is built,
// simulated up to then, drawn and freed). EndFrame's result.
bool DrawDemoScene(Renderer& renderer, float timeSeconds);

}  // namespace kv::render
