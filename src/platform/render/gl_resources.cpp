#include "platform/render/gl_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/image_io.h"

namespace kv::render {

namespace gl {

bool CheckErrors(const char* where) {
  static int logged = 0;
  bool ok = true;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    ok = false;
    if (logged < 32) {
      ++logged;
      char code[16];
      std::snprintf(code, sizeof(code), "0x%04X", static_cast<unsigned>(e));
      Log(std::string("render: GL error ") + code + " in " + where);
    }
  }
  return ok;
}

namespace {

// The mipmap levels below level 0, each the 2x2 box average of the one above
// (a lone last row or column is averaged with itself), uploaded level by
// level. glGenerateMipmap would do the same on a GPU; on a software
// rasterizer it draws every level with a shader it first has to compile,
// which costs the first texture of a process a fifth of a second.
void UploadMipChain(const std::vector<uint8_t>& top, int width, int height) {
  std::vector<uint8_t> level, next;
  const uint8_t* src = top.data();
  for (int mip = 1; width > 1 || height > 1; ++mip) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    next.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
      for (int x = 0; x < w; ++x) {
        const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
        const uint8_t* a = &src[(static_cast<size_t>(y0) * width + x0) * 4];
        const uint8_t* b = &src[(static_cast<size_t>(y0) * width + x1) * 4];
        const uint8_t* c = &src[(static_cast<size_t>(y1) * width + x0) * 4];
        const uint8_t* d = &src[(static_cast<size_t>(y1) * width + x1) * 4];
        uint8_t* out = &next[(static_cast<size_t>(y) * w + x) * 4];
        for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
    level.swap(next);
    src = level.data();
    width = w;
    height = h;
  }
}

}  // namespace

GLuint UploadRgba(GLuint texture, const Image& image, const TextureSettings& settings) {
  if (image.Empty()) return 0;
  if (!texture) glGenTextures(1, &texture);
  // GL's first row is v = 0: upload bottom row first.
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(row * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(flipped.data() + static_cast<size_t>(image.height - 1 - y) * row,
                image.rgba.data() + static_cast<size_t>(y) * row, row);
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  const bool mips = settings.filter == TextureFilter::Trilinear;
  if (mips) UploadMipChain(flipped, image.width, image.height);
  const GLint mag = settings.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
  const GLint min = mips ? GL_LINEAR_MIPMAP_LINEAR : mag;
  const GLint wrap = settings.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // No anisotropic filtering: it stalls software rasterizers for seconds.
  return texture;
}

}  // namespace gl

namespace {

// A vertex as the GPU keeps it: the normal packed into 10 bits a component
// (plenty for per-vertex lighting), texture coordinates only where a mesh
// has them: 20 bytes, or 28 with UVs (36 with three floats of normal).
struct Vertex {
  float position[3];
  uint32_t normal;  // GL_INT_2_10_10_10_REV, normalized
  uint32_t color;   // RGBA8
};
static_assert(sizeof(Vertex) == 20);
struct UvVertex {
  float position[3];
  uint32_t normal;
  uint32_t color;
  float uv[2];
};
static_assert(sizeof(UvVertex) == 28);

uint32_t PackNormal(const Vec3& n) {
  auto bits = [](float c) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(std::clamp(c, -1.0f, 1.0f) * 511.0f))) & 0x3FFu;
  };
  return bits(n.x) | bits(n.y) << 10 | bits(n.z) << 20;
}

template <typename V>
std::vector<V> PackVertices(const MeshData& data) {
  std::vector<V> vertices(data.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    V& v = vertices[i];
    const Vec3& p = data.positions[i];
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal = PackNormal(i < data.normals.size() ? data.normals[i] : Vec3(0, 1, 0));
    v.color = gl::PackColor(i < data.colors.size() ? data.colors[i] : Color{});
    if constexpr (std::is_same_v<V, UvVertex>) v.uv[0] = data.uvs[i].x, v.uv[1] = data.uvs[i].y;
  }
  return vertices;
}

template <typename V>
bool FlatFaces(const std::vector<V>& vertices, const std::vector<uint32_t>& indices) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const V &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
    if (a.normal != b.normal || a.normal != c.normal || a.color != b.color || a.color != c.color) return false;
  }
  return true;
}

// What a corner of a face interpolates: its position and texture
// coordinates (the normal and colour of a flat face come from one corner).
template <typename V>
bool SameCorner(const V& a, const V& b) {
  if (std::memcmp(a.position, b.position, sizeof(a.position)) != 0) return false;
  if constexpr (std::is_same_v<V, UvVertex>) return std::memcmp(a.uv, b.uv, sizeof(a.uv)) == 0;
  return true;
}

template <typename V>
uint32_t HashCorner(const V& v) {
  uint32_t words[5] = {};
  std::memcpy(words, v.position, sizeof(v.position));
  if constexpr (std::is_same_v<V, UvVertex>) std::memcpy(words + 3, v.uv, sizeof(v.uv));
  uint32_t h = 2166136261u;
  for (uint32_t w : words) h = (h ^ w) * 16777619u, h ^= h >> 15;
  return h;
}

// The vertices made so far by corner (open addressing over a power-of-two
// table), each corner's vertices of different normals and colours chained.
template <typename V>
class CornerTable {
 public:
  static constexpr uint32_t kNone = ~0u;
  CornerTable(const std::vector<V>& vertices, size_t capacity) : vertices_(vertices) {
    size_t size = 16;
    while (size < capacity + capacity / 2) size *= 2;  // a third empty at least: short probes
    slots_.assign(size, kNone);
    next_.reserve(capacity);
  }
  // The slot of corner `v`: kNone there when no vertex has been made at it.
  uint32_t& Slot(const V& v) {
    const uint32_t h = HashCorner(v);
    for (size_t i = (h ^ h >> 16) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == kNone || SameCorner(vertices_[slots_[i]], v)) return slots_[i];
    }
  }
  // A vertex of the chain from `first` with v's normal and colour, or kNone.
  uint32_t FindWhole(uint32_t first, const V& v) const {
    for (uint32_t n = first; n != kNone; n = next_[n]) {
      if (vertices_[n].normal == v.normal && vertices_[n].color == v.color) return n;
    }
    return kNone;
  }
  // Enters vertex `n`, just made, at the head of its corner's chain `slot`.
  void Add(uint32_t& slot, uint32_t n) {
    next_.push_back(slot);
    slot = n;
  }

 private:
  const std::vector<V>& vertices_;
  std::vector<uint32_t> slots_;
  std::vector<uint32_t> next_;  // by vertex: the next vertex at the same corner
};

// A mesh's vertices as the GPU takes them, and the triangles over them.
template <typename V>
struct PackedMesh {
  std::vector<V> vertices;
  std::vector<uint32_t> indices;
  bool flatFaces = false;
};

// Packs a mesh's vertices. The faces of a flat-shaded mesh come as three
// vertices each, but the flat program takes a face's normal and colour from
// its last corner only (the provoking vertex, the last of a triangle in both
// GL and GLES): so a face's last corner keeps a vertex of the face's own
// normal and colour, and its first two corners take any vertex already made
// at their place. Neighbouring faces then share their corners, and a
// software rasterizer shades each shared vertex once instead of up to six
// times. Triangles keep their order and their winding; a triangle's
// corners turn round where another corner needs fewer new vertices last.
template <typename V>
PackedMesh<V> PackMesh(const MeshData& data) {
  PackedMesh<V> mesh;
  std::vector<V> vertices = PackVertices<V>(data);
  mesh.flatFaces = FlatFaces(vertices, data.indices);
  if (!mesh.flatFaces) {
    mesh.vertices = std::move(vertices);
    mesh.indices = data.indices;
    return mesh;
  }
  mesh.vertices.reserve(vertices.size());
  mesh.indices.resize(data.indices.size());
  CornerTable<V> table(mesh.vertices, vertices.size());
  constexpr uint32_t kNone = CornerTable<V>::kNone;
  for (size_t t = 0; t + 2 < data.indices.size(); t += 3) {
    const V* c[3] = {&vertices[data.indices[t]], &vertices[data.indices[t + 1]], &vertices[data.indices[t + 2]]};
    uint32_t* slot[3];
    uint32_t whole[3];
    for (int k = 0; k < 3; ++k) {
      slot[k] = &table.Slot(*c[k]);
      whole[k] = table.FindWhole(*slot[k], *c[k]);
    }
    // Which corner goes last: the one that needs the fewest new vertices.
    int best = 0, bestCost = 4;
    for (int r = 0; r < 3 && bestCost > 0; ++r) {
      const int cost = (whole[(r + 2) % 3] == kNone) + (*slot[r] == kNone) + (*slot[(r + 1) % 3] == kNone);
      if (cost < bestCost) best = r, bestCost = cost;
    }
    for (int k = 0; k < 3; ++k) {
      const int corner = (best + k) % 3;
      uint32_t n = k == 2 ? table.FindWhole(*slot[corner], *c[corner]) : *slot[corner];
      if (n == kNone) {
        n = static_cast<uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(*c[corner]);
        uint32_t* taken = slot[corner];
        table.Add(*taken, n);
        // Another corner of the triangle looked up at the slot the new one
        // took, when it was empty, belongs further along.
        for (int j = 0; j < 3; ++j) {
          if (slot[j] == taken && !SameCorner(*c[j], *c[corner])) slot[j] = &table.Slot(*c[j]);
        }
      }
      mesh.indices[t + k] = n;
    }
  }
  return mesh;
}

Image SoftDotImage(int size) {
  Image img = SolidImage(size, size, Color{1, 1, 1, 0});
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float t = std::clamp(1.0f - r, 0.0f, 1.0f);
      img.rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] = static_cast<uint8_t>(255.0f * t * t * (3.0f - 2.0f * t));
    }
  }
  return img;
}

}  // namespace

GlResources::~GlResources() {
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
  if (white_) glDeleteTextures(1, &white_);
  if (softDot_) glDeleteTextures(1, &softDot_);
}

bool GlResources::Init() {
  white_ = gl::UploadRgba(0, SolidImage(1, 1, Color{1, 1, 1, 1}), {TextureFilter::Nearest, TextureWrap::Repeat});
  softDot_ = gl::UploadRgba(0, SoftDotImage(64), {TextureFilter::Trilinear, TextureWrap::Clamp});
  return white_ && softDot_ && gl::CheckErrors("built-in textures");
}

bool GlResources::UploadMesh(uint32_t id, const MeshData& data) {
  GlMesh& m = meshes_[id];
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
  }
  const bool uvs = data.uvs.size() == data.positions.size();
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  std::vector<uint32_t> indices;
  size_t vertexCount = 0;
  auto upload = [&]<typename V>(PackedMesh<V> packed) {
    m.flatFaces = packed.flatFaces;
    indices = std::move(packed.indices);
    vertexCount = packed.vertices.size();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(V)), packed.vertices.data(),
                 GL_STATIC_DRAW);
  };
  if (uvs) upload(PackMesh<UvVertex>(data));
  else upload(PackMesh<Vertex>(data));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  if (vertexCount <= 0xFFFF) {
    const std::vector<uint16_t> shorts(indices.begin(), indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(uint16_t)), shorts.data(),
                 GL_STATIC_DRAW);
    m.indexType = GL_UNSIGNED_SHORT;
    m.indexSize = 2;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    m.indexType = GL_UNSIGNED_INT;
    m.indexSize = 4;
  }
  const auto stride = static_cast<GLsizei>(uvs ? sizeof(UvVertex) : sizeof(Vertex));
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(kAttribColor);
  glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
  if (uvs) {
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  } else {
    glDisableVertexAttribArray(kAttribUv);  // reads the current value, (0, 0)
  }
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kAttribModel0 + c);
    glVertexAttribDivisor(kAttribModel0 + c, 1);
  }
  glBindVertexArray(0);

  m.slots = data.subMeshes;
  if (m.slots.empty()) m.slots.push_back(SubMesh{0, static_cast<uint32_t>(data.indices.size())});
  return gl::CheckErrors("mesh upload");
}

void GlResources::DestroyMesh(uint32_t id) {
  auto it = meshes_.find(id);
  if (it == meshes_.end()) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ibo);
  meshes_.erase(it);
}

const GlMesh* GlResources::FindMesh(uint32_t id) const {
  auto it = meshes_.find(id);
  return it == meshes_.end() ? nullptr : &it->second;
}

bool GlResources::UploadTexture(uint32_t id, const Image& image, const TextureSettings& settings) {
  GlTexture& t = textures_[id];
  t.id = gl::UploadRgba(t.id, image, settings);
  t.size = Size{image.width, image.height};
  if (!t.id || !gl::CheckErrors("texture upload")) {
    DestroyTexture(id);
    return false;
  }
  return true;
}

void GlResources::DestroyTexture(uint32_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  if (it->second.id) glDeleteTextures(1, &it->second.id);
  textures_.erase(it);
}

GLuint GlResources::FindTexture(uint32_t id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? 0 : it->second.id;
}

void GlResources::BindInstanceMatrices(GLuint buffer, size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kAttribModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(offset + c * sizeof(Vec4)));
  }
}

}  // namespace kv::render
