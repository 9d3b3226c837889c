// The 2D pass of the GL backend (private): quads, panels and cached text,
// in submission order, batched while the texture stays the same.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/font_library.h"
#include "platform/render/gl_common.h"
#include "platform/render/gl_resources.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/render_backend.h"

namespace kv::render {

// Text strings rasterized once per (string, pixel size, bold, alignment)
// and kept while they are drawn; dropped after a while unused.
class TextCache {
 public:
  struct Entry {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    uint64_t lastUsed = 0;
  };

  TextCache() = default;
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // nullptr when the text cannot be drawn (empty, no font).
  const Entry* Get(std::string_view text, const TextStyle& style, FontLibrary& fonts, uint64_t frame);
  // Frees textures not drawn for `maxAge` frames, and the oldest beyond `maxEntries`.
  void Trim(uint64_t frame, uint64_t maxAge, size_t maxEntries);
  size_t Size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, Entry> entries_;
  Image scratch_;
};

class GlUi {
 public:
  GlUi() = default;
  ~GlUi();
  GlUi(const GlUi&) = delete;
  GlUi& operator=(const GlUi&) = delete;

  bool Init(ShaderDialect dialect);
  bool Render(const FrameData& frame, const GlResources& res, FontLibrary& fonts, Size target, FrameStats& stats);

 private:
  struct Vertex {
    float pos[2];
    float uv[2];
    uint32_t color;
    float shape[4];   // half size, radius, border width
    float shape2[4];  // softness, mode, local position
    uint32_t border;
  };
  enum Mode { kTextured = 0, kPanel = 1, kShadow = 2 };
  struct Batch {
    int program;  // 0 textured, 1 shapes
    GLuint texture;
    size_t first;
    size_t count;
  };

  void AddQuad(const Vec2 corners[4], const Rect& uv, const Color& color, GLuint texture);
  void AddShape(const Rect& rect, float grow, const Color& fill, const Color& border, float radius, float borderWidth,
                float softness, Mode mode);
  void Push(Mode mode, GLuint texture, const Vertex quad[4]);

  UiProgram programs_[2];  // textured, shapes
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLuint white_ = 0;
  TextCache text_;
  uint64_t frame_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
};

}  // namespace kv::render
