// The 3D passes of the GL backend (private): the sun's shadow map, then
// per camera opaque batches, sky, transparent meshes and particles.
#pragma once

#include <string>
#include <vector>

#include "platform/render/gl_common.h"
#include "platform/render/gl_resources.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/render_backend.h"

namespace kv::render {

// Back-face culling for our clockwise front faces (flipped when mirrored).
void SetFaceCulling(bool doubleSided, bool mirrored);

// Billboard particles: one instanced draw per emitter.
class GlParticles {
 public:
  GlParticles() = default;
  ~GlParticles();
  GlParticles(const GlParticles&) = delete;
  GlParticles& operator=(const GlParticles&) = delete;

  bool Init(const std::string& header);
  void Draw(const FrameData& frame, const CameraView& view, const GlResources& res, FrameStats& stats);

 private:
  struct Instance {
    float posSize[4];
    float velRot[4];
    uint32_t color;
  };
  struct Range {
    const ParticleEmitter* emitter;
    size_t first;
    size_t count;
  };
  ParticleProgram program_;
  GLuint vao_ = 0;
  GLuint cornerVbo_ = 0;
  GLuint instanceVbo_ = 0;
  GLuint blobVbo_ = 0;
  std::vector<Instance> instances_;
  std::vector<Range> ranges_;
  std::vector<std::pair<float, uint32_t>> order_;
};

class GlScene {
 public:
  GlScene() = default;
  ~GlScene();
  GlScene(const GlScene&) = delete;
  GlScene& operator=(const GlScene&) = delete;

  // Also uploads the blob-shadow quad into `res`.
  bool Init(ShaderDialect dialect, GlResources& res);
  // Draws every camera of the frame into `target` (already sized `size`).
  bool Render(const FrameData& frame, const GlResources& res, GLuint target, Size size, FrameStats& stats);
  // Sends the frame's draws to the driver in parts of about this many
  // triangles (0: as one), so that a software rasterizer can fill the first
  // parts while the later ones are still being sent (GlDevice::PartTriangles).
  void SetPartTriangles(int64_t triangles) { partTriangles_ = triangles; }
  // While on, every batch is sent as one instance of its first triangle:
  // the draws of a warm-up (RenderBackend::WarmUp).
  void SetWarmUp(bool on) { warmUp_ = on; }

 private:
  struct Item {
    unsigned variant;
    bool doubleSided;
    bool mirrored;
    uint32_t material;
    uint32_t mesh;
    uint32_t slot;
    uint32_t draw;
    float distance;           // metres from the camera to the box (the nearest seen section's)
    uint32_t rangeFirst = 0;  // seen sections of a sectioned draw: into rangeCounts_/rangeOffsets_
    uint32_t rangeCount = 0;  // 0: the whole slot
  };
  // A run of items drawn with one call (instanced, or one multi-draw of sections).
  struct Batch {
    size_t begin, end;
    float distance;
  };

  MeshProgram* Program(unsigned variant);
  void BuildSkyDome();
  bool EnsureShadowMap(int size);
  void RenderShadowMap(const FrameData& f, const GlResources& res, FrameStats& stats);
  void RenderCamera(const FrameData& f, const CameraView& v, const GlResources& res, FrameStats& stats);
  void DrawItems(const FrameData& f, const CameraView& v, const GlResources& res, size_t begin, size_t end,
                 FrameStats& stats);
  // Groups items_ (sorted by batch key) into batches and orders the opaque
  // ones near to far within each shader variant.
  void OrderBatches(size_t opaqueEnd);
  void DrawSky(const FrameData& f, const CameraView& v);
  void DrawBlobs(const FrameData& f, const CameraView& v, const GlResources& res, FrameStats& stats);
  void SetPassUniforms(MeshProgram& p, const FrameData& f, const CameraView& v);
  void Upload(const std::vector<Mat4>& matrices);
  void Sent(int64_t triangles);

  std::string header_;
  MeshProgram mesh_[kMeshVariantCount];
  bool meshTried_[kMeshVariantCount] = {};
  DepthProgram depth_;
  SkyProgram sky_;
  GlParticles particles_;
  GLuint instanceVbo_ = 0;
  GLuint blobVbo_ = 0;
  GLuint skyVao_ = 0;
  GLuint skyVbo_ = 0;
  GLuint skyIbo_ = 0;
  std::vector<GLsizei> skyCounts_;  // index ranges of the dome drawn this camera pass
  std::vector<const void*> skyOffsets_;
  GLuint shadowFbo_ = 0;
  GLuint shadowTex_ = 0;
  int shadowSize_ = 0;
  bool shadowReady_ = false;  // the shadow map holds this frame's depth
  unsigned passSerial_ = 0;
  int64_t partTriangles_ = 0;
  int64_t unflushed_ = 0;  // triangles sent since the last part went
  bool warmUp_ = false;
  int programsBuilt_ = 0;  // since the start
  std::vector<Item> items_;
  std::vector<Item> ordered_;
  std::vector<Batch> batches_;
  std::vector<Mat4> matrices_;
  std::vector<GLsizei> rangeCounts_;
  std::vector<const void*> rangeOffsets_;
};

}  // namespace kv::render
