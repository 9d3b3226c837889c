// GPU copies of meshes and textures, keyed by handle value (private).
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/render/gl_common.h"
#include "platform/render/mesh_data.h"

namespace kv::render {

struct GlMesh {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  std::vector<SubMesh> slots;  // at least one
  GLenum indexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT when every vertex number fits
  uint32_t indexSize = 4;              // bytes per index
  // Every triangle's three vertices share their normal and colour (the
  // low-poly look): its lighting is the same at each corner and needs no
  // interpolation across the face.
  // Faces may then share vertices (see PackMesh): only the flat program
  // draws such a mesh right.
  bool flatFaces = false;
  // Byte offset of index `first` in the index buffer, as the draw calls take it.
  const void* IndexOffset(uint32_t first) const {
    return reinterpret_cast<const void*>(static_cast<size_t>(first) * indexSize);
  }
};

struct GlTexture {
  GLuint id = 0;
  Size size;
};

class GlResources {
 public:
  GlResources() = default;
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // Built-in textures: 1x1 white, and a soft round dot for particles.
  bool Init();

  bool UploadMesh(uint32_t id, const MeshData& data);
  void DestroyMesh(uint32_t id);
  const GlMesh* FindMesh(uint32_t id) const;

  bool UploadTexture(uint32_t id, const Image& image, const TextureSettings& settings);
  void DestroyTexture(uint32_t id);
  // GL name of a texture handle, or 0.
  GLuint FindTexture(uint32_t id) const;

  GLuint White() const { return white_; }
  GLuint SoftDot() const { return softDot_; }

  // Points the per-instance model-matrix attributes (4..7) of the bound
  // VAO at `buffer` from byte `offset`.
  static void BindInstanceMatrices(GLuint buffer, size_t offset);

 private:
  std::unordered_map<uint32_t, GlMesh> meshes_;
  std::unordered_map<uint32_t, GlTexture> textures_;
  GLuint white_ = 0;
  GLuint softDot_ = 0;
};

}  // namespace kv::render
