// The renderer's shared state (private to this folder), used by
// renderer.cpp (resources) and renderer_frame.cpp (submission, culling).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/font_library.h"
#include "platform/render/render_backend.h"
#include "platform/render/renderer.h"

namespace kv::render {

struct MeshInfo {
  Aabb bounds;
  int slots = 1;
  std::shared_ptr<const std::vector<MeshSection>> sections;  // null for a mesh drawn whole
  MeshId lod;              // drawn instead from lodDistance on (see Renderer::SetMeshLod)
  float lodDistance = 0;   // metres
  std::vector<MaterialId> materials;  // its own, in place of the caller's (see Renderer::SetMeshMaterials)
};

struct Renderer::State {
  DeviceSettings settings;
  std::unique_ptr<FontLibrary> fonts;
  std::unique_ptr<RenderBackend> backend;
  std::unordered_map<uint32_t, MeshInfo> meshes;
  std::unordered_map<uint32_t, Size> textures;
  std::unordered_map<uint32_t, Material> materials;
  uint32_t nextId = 1;
  Environment environment;
  FrameData frame;
  FrameStats stats;   // of the last EndFrame
  int submitted = 0;  // DrawMesh calls this frame
  bool hasFrame = false;
  // The warm-up queue (Renderer::WarmUpMesh, WarmUpParticles).
  FrameData warm;
  std::vector<std::vector<uint32_t>> warmKeys;  // mesh and materials of each queued mesh, to skip repeats
  std::vector<std::unique_ptr<ParticleEmitter>> warmEmitters;

  bool UploadMesh(MeshId id, const MeshData& data, bool creating);
};

}  // namespace kv::render
