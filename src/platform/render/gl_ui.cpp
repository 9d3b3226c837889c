#include "platform/render/gl_ui.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "platform/core/log.h"

namespace kv::render {

// --- Atlas -----------------------------------------------------------------------

UiAtlas::~UiAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

bool UiAtlas::Init(int channels, int startSize, int maxSize) {
  channels_ = channels;
  maxSize_ = maxSize;
  size_ = startSize;
  pixels_.assign(static_cast<size_t>(size_) * size_ * channels_, 0);
  glGenTextures(1, &texture_);
  resized_ = true;
  Clear();
  return texture_ != 0;
}

void UiAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  shelves_.clear();
  nextY_ = 0;
  ++generation_;
  dirtyY0_ = 0;
  dirtyY1_ = size_;
}

bool UiAtlas::Grow() {
  if (size_ >= maxSize_) return false;
  const int bigger = size_ * 2;
  const size_t row = static_cast<size_t>(size_) * channels_, biggerRow = static_cast<size_t>(bigger) * channels_;
  std::vector<uint8_t> pixels(biggerRow * bigger, 0);
  for (int y = 0; y < size_; ++y) std::memcpy(pixels.data() + y * biggerRow, pixels_.data() + y * row, row);
  pixels_ = std::move(pixels);
  size_ = bigger;
  resized_ = true;
  return true;
}

std::optional<UiAtlas::Region> UiAtlas::Allocate(int w, int h) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const int gw = w + 2, gh = h + 2;
  // The lowest shelf that takes it, of at most `tallest` rows.
  auto shelf = [&](int tallest) {
    Shelf* best = nullptr;
    for (Shelf& s : shelves_)
      if (s.height >= gh && s.height <= tallest && s.x + gw <= size_ && (!best || s.height < best->height)) best = &s;
    return best;
  };
  auto place = [&](Shelf& s) {
    const Region r{s.x + 1, s.y + 1, w, h};
    s.x += gw;
    return r;
  };
  while (true) {
    // A shelf not much taller than it, or a new one.
    if (Shelf* s = shelf(gh + gh / 4 + 2)) return place(*s);
    if (gw <= size_ && nextY_ + gh <= size_) {
      shelves_.push_back(Shelf{nextY_, gh, 0});
      nextY_ += gh;
      return place(shelves_.back());
    }
    if (!Grow()) break;
  }
  // At its largest: any shelf tall enough, rows wasted rather than none left.
  if (Shelf* s = shelf(size_)) return place(*s);
  return std::nullopt;
}

void UiAtlas::Write(const Region& r, const uint8_t* texels) {
  // Rows of the region and its gutter: the edge rows and columns repeated.
  const size_t n = static_cast<size_t>(channels_), w = static_cast<size_t>(r.w) * n;
  for (int y = -1; y <= r.h; ++y) {
    const int sy = std::clamp(y, 0, r.h - 1);
    uint8_t* dst = pixels_.data() + (static_cast<size_t>(r.y + y) * size_ + r.x) * n;
    const uint8_t* src = texels + static_cast<size_t>(sy) * w;
    std::memcpy(dst, src, w);
    std::memcpy(dst - n, src, n);
    std::memcpy(dst + w, src + w - n, n);
  }
  dirtyY0_ = std::min(dirtyY0_, r.y - 1);
  dirtyY1_ = std::max(dirtyY1_, r.y + r.h + 1);
}

void UiAtlas::Upload() {
  if (!resized_ && dirtyY1_ <= dirtyY0_) return;
  // Frames still being rasterized may read the atlas, and a software
  // rasterizer writes into such a texture only after finishing every frame
  // sent (30-60 ms on two cores, a hitch each time a text needs new glyphs):
  // the atlas goes whole into a new texture instead, and the old one is
  // freed when those frames are done with it.
  GLuint fresh = 0;
  glGenTextures(1, &fresh);
  if (fresh) {
    glDeleteTextures(1, &texture_);
    texture_ = fresh;
    resized_ = true;
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = channels_ == 4 ? GL_BGRA : GL_RED;
  if (resized_) {
    glTexImage2D(GL_TEXTURE_2D, 0, channels_ == 4 ? GL_RGBA : GL_R8, size_, size_, 0, format, GL_UNSIGNED_BYTE,
                 pixels_.data());
    // What the atlases hold lands on whole pixels, texel for pixel: nearest
    // is exact, and far cheaper than linear filtering on a software rasterizer.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (channels_ == 1) {
      // Read as white with the coverage in alpha, as any RGBA texture of the pass.
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    }
    resized_ = false;
  } else {
    const int y0 = std::max(dirtyY0_, 0), y1 = std::min(dirtyY1_, size_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, size_, y1 - y0, format, GL_UNSIGNED_BYTE,
                    pixels_.data() + static_cast<size_t>(y0) * size_ * channels_);
  }
  dirtyY0_ = size_;
  dirtyY1_ = 0;
}

// --- Panels ------------------------------------------------------------------------

namespace {

// How far in from a panel's edges its shading is flat: past the corner's
// curve, the border's inner edge and the feather.
float FlatInset(float radius, float border, float softness, bool shadow) {
  const float soft = std::max(softness, 0.5f);
  return shadow ? std::max(radius, soft) : std::max({radius, border + soft, soft});
}

// One "over" of `top` on `bottom` as a single colour (straight alpha).
Color Over(const Color& top, const Color& bottom) {
  const float a = top.a + bottom.a * (1.0f - top.a);
  if (a <= 0.0f) return Color{0, 0, 0, 0};
  auto ch = [&](float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
  return Color{ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), a};
}

float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Signed distance to a rounded box, as the panel program has it.
float RoundBox(Vec2 p, Vec2 half, float r) {
  const Vec2 q(std::abs(p.x) - half.x + r, std::abs(p.y) - half.y + r);
  return std::hypot(std::max(q.x, 0.0f), std::max(q.y, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A colour as the vertex stream carries it (8 bits a channel).
Color Quantized(const Color& c) {
  const uint32_t v = gl::PackColor(c);
  return Color{(v & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, (v >> 24) / 255.0f};
}

}  // namespace

// --- Pre-shaded panels -------------------------------------------------------------

bool GlUi::StillLongEnough(const std::string& key) {
  auto [it, added] = seen_.try_emplace(key, Still{frame_, frame_});
  Still& s = it->second;
  if (s.last + 1 < frame_) s.first = frame_;  // not drawn the frame before: it starts again
  s.last = frame_;
  if (frame_ - s.first + 1 < static_cast<uint64_t>(kUiFramesBeforePicture)) return false;
  seen_.erase(it);
  return true;
}

int64_t GlUi::StaleTexels() const {
  int64_t texels = 0;
  auto add = [&](const UiAtlas::Region& r, uint64_t lastUsed) {
    if (lastUsed + kPictureAtlasRest < frame_) texels += static_cast<int64_t>(r.w + 2) * (r.h + 2);
  };
  for (const auto& [key, b] : panels_) add(b.region, b.lastUsed);
  for (const auto& [key, c] : composed_) add(c.region, c.lastUsed);
  return texels;
}

bool GlUi::AddBakedPanel(const Rect& rect, const PanelStyle& p) {
  const Vec2 half(rect.w * 0.5f, rect.h * 0.5f);
  const float radius = std::max(0.0f, std::min({p.radius, half.x, half.y}));
  const bool fill = p.fill.a > 0.0f;
  const float borderWidth = p.borderWidth > 0.0f && p.border.a > 0.0f ? p.borderWidth : 0.0f;
  const bool panel = fill || borderWidth > 0.0f;
  const bool shadow = p.shadow.a > 0.0f && p.shadowSize > 0.0f;
  if (!panel && !shadow) return true;
  // Far off or not a number: the rounded-box program copes, whole pixels would not.
  for (float v : {rect.x, rect.y, rect.w, rect.h, p.radius, p.softness, p.shadowSize, p.shadowOffset.x, p.shadowOffset.y})
    if (!(std::abs(v) < 1e6f)) return false;
  // Everything from the rect's whole-pixel corner: the image depends only
  // on the style, the size and where the rect sits within a pixel.
  const float ox = std::floor(rect.x), oy = std::floor(rect.y);
  const Vec2 centre(rect.x - ox + half.x, rect.y - oy + half.y);
  const Vec2 shadowCentre = centre + p.shadowOffset;
  const float soft = std::max(p.softness, 0.5f), shadowSoft = std::max(p.shadowSize, 0.5f);

  panelKey_.clear();
  auto put = [&](float v) { panelKey_.append(reinterpret_cast<const char*>(&v), sizeof v); };
  for (float v : {rect.x - ox, rect.y - oy, rect.w, rect.h, p.radius, p.borderWidth, p.softness, p.shadowSize,
                  p.shadowOffset.x, p.shadowOffset.y})
    put(v);
  for (uint32_t c : {gl::PackColor(p.fill), gl::PackColor(p.border), gl::PackColor(p.shadow)})
    panelKey_.append(reinterpret_cast<const char*>(&c), sizeof c);

  panelKey_ += 'p';
  auto it = panels_.find(panelKey_);
  if (it == panels_.end()) {
    if (!StillLongEnough(panelKey_)) return false;
    // The drawn box, and the span along each axis where the picture does not
    // change (both shapes past their corners and feathers): one texel there.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f}, flatLo[2] = {-1e9f, -1e9f}, flatHi[2] = {1e9f, 1e9f};
    auto shape = [&](const Vec2& c, float grow, float inset) {
      for (int a = 0; a < 2; ++a) {
        lo[a] = std::min(lo[a], c[a] - half[a] - grow);
        hi[a] = std::max(hi[a], c[a] + half[a] + grow);
        flatLo[a] = std::max(flatLo[a], c[a] - half[a] + inset);
        flatHi[a] = std::min(flatHi[a], c[a] + half[a] - inset);
      }
    };
    if (panel) shape(centre, soft, FlatInset(radius, borderWidth, p.softness, false));
    if (shadow) shape(shadowCentre, shadowSoft, FlatInset(radius, 0.0f, p.shadowSize, true));
    BakedPanel b;
    int* s[2] = {b.sx, b.sy};
    int* t[2] = {b.tx, b.ty};
    for (int a = 0; a < 2; ++a) {
      const int p0 = static_cast<int>(std::floor(lo[a])), p1 = static_cast<int>(std::ceil(hi[a]));
      // Pixels whose centres lie in the flat span.
      int f0 = std::max(p0, static_cast<int>(std::ceil(flatLo[a] - 0.5f)));
      int f1 = std::min(p1, static_cast<int>(std::floor(flatHi[a] - 0.5f)) + 1);
      if (f1 <= f0) f0 = f1 = p1;
      s[a][0] = p0, s[a][1] = f0, s[a][2] = f1, s[a][3] = p1;
      t[a][0] = 0, t[a][1] = f0 - p0, t[a][2] = t[a][1] + (f1 > f0 ? 1 : 0), t[a][3] = t[a][2] + (p1 - f1);
    }
    const int w = b.tx[3], h = b.ty[3];
    if (w <= 0 || h <= 0 || w > kPanelPictureMax || h > kPanelPictureMax || baked_ + w * h > kBakeBudget ||
        panelAtlasFull_)
      return false;
    const auto region = panelAtlas_.Allocate(w, h);
    if (!region) {
      panelAtlasFull_ = true;
      return false;
    }
    baked_ += w * h;
    b.region = *region;
    // Each texel is the pixel it stands for, shaded as the panel and shadow
    // programs would and composed (the panel over its shadow).
    const Color fillC = Quantized(p.fill), borderC = Quantized(p.border), shadowC = Quantized(p.shadow);
    auto at = [&](int a, int i) {
      const int z = i < t[a][1] ? 0 : i < t[a][2] ? 1 : 2;
      return static_cast<float>(s[a][z] + (z == 1 ? 0 : i - t[a][z])) + 0.5f;
    };
    bake_.resize(static_cast<size_t>(w) * h * 4);
    std::fill(std::begin(b.visible), std::end(b.visible), false);
    for (int j = 0; j < h; ++j) {
      const float y = at(1, j);
      const int zy = j < b.ty[1] ? 0 : j < b.ty[2] ? 1 : 2;
      for (int i = 0; i < w; ++i) {
        const Vec2 px(at(0, i), y);
        Color c{0, 0, 0, 0};
        if (shadow) {
          const float d = RoundBox(px - shadowCentre, half, radius);
          c = Color{shadowC.r, shadowC.g, shadowC.b, shadowC.a * (1.0f - SmoothStep(-shadowSoft, shadowSoft, d))};
        }
        if (panel) {
          const float d = RoundBox(px - centre, half, radius);
          const float inside = 1.0f - SmoothStep(-soft, soft, d);
          const float toBorder =
              borderWidth > 0.0f ? SmoothStep(-borderWidth - soft, -borderWidth + soft, d) : 0.0f;
          const Color m{fillC.r + (borderC.r - fillC.r) * toBorder, fillC.g + (borderC.g - fillC.g) * toBorder,
                        fillC.b + (borderC.b - fillC.b) * toBorder, fillC.a + (borderC.a - fillC.a) * toBorder};
          c = Over(Color{m.r, m.g, m.b, m.a * inside}, c);
        }
        const uint32_t v = gl::PackColor(c);
        uint8_t* out = &bake_[(static_cast<size_t>(j) * w + i) * 4];
        out[0] = static_cast<uint8_t>(v >> 16), out[1] = static_cast<uint8_t>(v >> 8);
        out[2] = static_cast<uint8_t>(v), out[3] = static_cast<uint8_t>(v >> 24);
        const int zx = i < b.tx[1] ? 0 : i < b.tx[2] ? 1 : 2;
        if (out[3]) b.visible[zy * 3 + zx] = true;
        if (zx == 1 && zy == 1) b.middle = v;
      }
    }
    panelAtlas_.Write(b.region, bake_.data());
    it = panels_.emplace(panelKey_, b).first;
  }
  BakedPanel& b = it->second;
  b.lastUsed = frame_;
  for (int zy = 0; zy < 3; ++zy)
    for (int zx = 0; zx < 3; ++zx) {
      const Box box{ox + b.sx[zx], oy + b.sy[zy], ox + b.sx[zx + 1], oy + b.sy[zy + 1]};
      if (box.Empty() || !b.visible[zy * 3 + zx]) continue;
      if (zx == 1 && zy == 1) {
        AddFlat(box, b.middle);
        continue;
      }
      // Texel for pixel, or the one texel of a straight part stretched along.
      auto span = [](int origin, const int* tz, int z, float& t0, float& t1) {
        t0 = z == 1 ? origin + tz[1] + 0.5f : static_cast<float>(origin + tz[z]);
        t1 = z == 1 ? t0 : static_cast<float>(origin + tz[z + 1]);
      };
      float u0, u1, v0, v1;
      span(b.region.x, b.tx, zx, u0, u1);
      span(b.region.y, b.ty, zy, v0, v1);
      const Vec2 c[4] = {{box.x0, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}, {box.x1, box.y0}};
      AddQuad(c, Rect{u0, v0, u1 - u0, v1 - v0}, 0xffffffffu, kPicture, kPanelAtlas);
    }
  return true;
}

// --- Text --------------------------------------------------------------------------

std::optional<UiAtlas::Region> GlUi::GlyphRegion(const GlyphKey& key, FontLibrary& fonts) {
  auto it = glyphs_.find(key.Packed());
  if (it != glyphs_.end()) return it->second;
  const GlyphBitmap* g = fonts.Glyph(key);
  if (!g || g->width <= 0) return std::nullopt;
  auto region = atlas_.Allocate(g->width, g->height);
  if (!region) {
    atlasFull_ = true;
    return std::nullopt;
  }
  atlas_.Write(*region, g->alpha.data());
  glyphs_.emplace(key.Packed(), *region);
  return region;
}

const GlUi::TextEntry* GlUi::Text(const std::string& text, const TextStyle& style, FontLibrary& fonts) {
  const int px = FontLibrary::PixelSize(style.size);
  const bool multiline = text.find('\n') != std::string::npos;
  key_.clear();
  key_.append(text);
  key_ += '\x1f';
  key_ += std::to_string(px);
  key_ += style.bold ? 'b' : 'r';
  if (multiline) key_ += static_cast<char>('0' + static_cast<int>(style.hAlign));
  auto it = texts_.find(key_);
  if (it == texts_.end()) {
    TextEntry e;
    fonts.Layout(text, static_cast<float>(px), style.bold, style.hAlign, e.layout);
    it = texts_.emplace(key_, std::move(e)).first;
  }
  TextEntry& e = it->second;
  e.lastUsed = frame_;
  if (e.generation != atlas_.generation()) {
    e.regions.clear();
    for (const TextLayout::Placed& g : e.layout.glyphs) e.regions.push_back(GlyphRegion(g.glyph, fonts).value_or(UiAtlas::Region{}));
    e.generation = atlas_.generation();
  }
  return e.layout.width > 0 ? &e : nullptr;
}

// --- UI pass ---------------------------------------------------------------------

GlUi::~GlUi() {
  for (auto& set : programs_)
    for (UiProgram& p : set) DeleteProgram(p.id);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

bool GlUi::BuildPrograms(int set) {
  if (built_[set]) return true;
  for (int program = 0; program < kPrograms; ++program)
    if (!programs_[set][program].Build(header_, program, set == 0)) return false;
  built_[set] = true;
  screen_ = Size{0, 0};  // the new programs have no target size yet
  return true;
}

bool GlUi::BindColourOnly(GLint& previous) {
  previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  if (previous == 0) return false;
  GLint type = GL_NONE, name = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type != GL_TEXTURE) return false;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  if (static_cast<GLuint>(name) != fboColour_) {
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(name), 0);
    fboColour_ = static_cast<GLuint>(name);
  }
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    fboColour_ = 0;
    return false;
  }
  return true;
}

bool GlUi::Init(ShaderDialect dialect) {
  header_ = ShaderHeader(dialect);
  if (!BuildPrograms(0)) return false;
  if (!atlas_.Init(1, 512, 1024)) return false;
  if (!panelAtlas_.Init(4, 256, 512)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attrib = [&](GLuint loc, GLint n, GLenum type, bool norm, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, stride, reinterpret_cast<void*>(offset));
  };
  attrib(0, 2, GL_FLOAT, false, offsetof(Vertex, pos));
  attrib(1, 2, GL_FLOAT, false, offsetof(Vertex, uv));
  attrib(2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, color));
  attrib(3, 4, GL_FLOAT, false, offsetof(Vertex, shape));
  attrib(4, 4, GL_FLOAT, false, offsetof(Vertex, shape2));
  attrib(5, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, border));
  glBindVertexArray(0);
  return gl::CheckErrors("ui init");
}

std::vector<GlUi::Vertex>& GlUi::Add(int program, GLuint texture, const Box& box) {
  // The latest batch of the same kind that nothing drawn since overlaps.
  // A few batches back is enough: screens are layered shallowly.
  constexpr size_t kLookBack = 12;
  Batch* target = nullptr;
  for (size_t i = used_, seen = 0; i > 0 && seen < kLookBack; --i, ++seen) {
    Batch& b = batches_[i - 1];
    if (b.program == program && b.texture == texture) {
      target = &b;
      break;
    }
    if (b.bounds.Overlaps(box) &&
        std::any_of(b.boxes.begin(), b.boxes.end(), [&](const Box& q) { return q.Overlaps(box); }))
      break;
  }
  if (!target) {
    if (used_ == batches_.size()) batches_.emplace_back();
    target = &batches_[used_++];
    target->program = program;
    target->texture = texture;
    target->bounds = box;
    target->boxes.clear();
    target->vertices.clear();
  }
  Box& u = target->bounds;
  u = Box{std::min(u.x0, box.x0), std::min(u.y0, box.y0), std::max(u.x1, box.x1), std::max(u.y1, box.y1)};
  target->boxes.push_back(box);
  return target->vertices;
}

void GlUi::AddQuad(const Vec2 c[4], const Rect& uv, uint32_t color, int program, GLuint texture) {
  // Corners: bottom-left, top-left, top-right, bottom-right.
  const float u[4] = {uv.x, uv.x, uv.x + uv.w, uv.x + uv.w};
  const float v[4] = {uv.y, uv.y + uv.h, uv.y + uv.h, uv.y};
  Box box{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 1; i < 4; ++i)
    box = Box{std::min(box.x0, c[i].x), std::min(box.y0, c[i].y), std::max(box.x1, c[i].x), std::max(box.y1, c[i].y)};
  std::vector<Vertex>& out = Add(program, texture, box);
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(Vertex{{c[i].x, c[i].y}, {u[i], v[i]}, color, {0, 0, 0, 0}, {0, 0, 0, 0}, 0});
}

void GlUi::AddFlat(const Box& b, uint32_t color) {
  if (b.Empty()) return;
  const Vec2 c[4] = {{b.x0, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}, {b.x1, b.y0}};
  AddQuad(c, Rect{}, color, kFlat, 0);
}

void GlUi::AddShape(const Box& b, const Vec2& centre, const Vec2& half, float radius, float borderWidth, float softness,
                    Mode mode, uint32_t color, uint32_t border) {
  if (b.Empty()) return;
  const Vec2 c[4] = {{b.x0, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}, {b.x1, b.y0}};
  std::vector<Vertex>& out = Add(kShape, 0, b);
  for (int i : {0, 1, 2, 0, 2, 3}) {
    const Vec2 local = c[i] - centre;
    out.push_back(Vertex{{c[i].x, c[i].y},
                         {0, 0},
                         color,
                         {half.x, half.y, radius, borderWidth},
                         {softness, static_cast<float>(mode), local.x, local.y},
                         border});
  }
}

void GlUi::AddPanel(const Rect& rect, const PanelStyle& p) {
  const Vec2 half(rect.w * 0.5f, rect.h * 0.5f);
  if (half.x <= 0.0f || half.y <= 0.0f) return;
  if (AddBakedPanel(rect, p)) return;
  const float radius = std::max(0.0f, std::min({p.radius, half.x, half.y}));
  // A shape's outer box (grown by its feather), its flat middle and the
  // four strips of rim between them.
  auto boxes = [&](const Vec2& c, float grow, float inset, Box& outer, Box& middle) {
    outer = Box{c.x - half.x - grow, c.y - half.y - grow, c.x + half.x + grow, c.y + half.y + grow};
    middle = Box{c.x - half.x + inset, c.y - half.y + inset, c.x + half.x - inset, c.y + half.y - inset};
    if (middle.Empty()) middle = Box{0, 0, 0, 0};
  };
  auto rim = [&](const Box& o, const Box& m, auto&& draw) {
    if (m.Empty()) {
      draw(o);
      return;
    }
    draw(Box{o.x0, o.y0, o.x1, m.y0});
    draw(Box{o.x0, m.y1, o.x1, o.y1});
    draw(Box{o.x0, m.y0, m.x0, m.y1});
    draw(Box{m.x1, m.y0, o.x1, m.y1});
  };
  // Pieces of a box outside another (up to four).
  auto outside = [](const Box& a, const Box& b, auto&& draw) {
    const Box i{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (i.Empty()) {
      draw(a);
      return;
    }
    for (const Box& piece : {Box{a.x0, a.y0, a.x1, i.y0}, Box{a.x0, i.y1, a.x1, a.y1}, Box{a.x0, i.y0, i.x0, i.y1},
                             Box{i.x1, i.y0, a.x1, i.y1}})
      if (!piece.Empty()) draw(piece);
  };

  const Vec2 centre(rect.x + half.x, rect.y + half.y);
  const float soft = p.softness;
  const float grow = std::max(soft, 0.5f);  // where the feather's coverage reaches nothing
  const float cornerInset = FlatInset(radius, p.borderWidth, soft, false);
  const float edgeInset = FlatInset(0.0f, p.borderWidth, soft, false);  // straight edges are flat sooner
  Box panelOuter, panelMiddle;
  boxes(centre, grow, cornerInset, panelOuter, panelMiddle);
  const bool fill = p.fill.a > 0.0f;
  const bool border = p.borderWidth > 0.0f && p.border.a > 0.0f;
  const Box drawnMiddle = fill ? panelMiddle : Box{0, 0, 0, 0};  // a clear middle is not drawn at all

  // The shadow first: its rim and the part of its middle the panel's middle
  // does not cover go with the rims, in the shape program; where both
  // middles overlap one flat quad has the two composed.
  Box shadowMiddle{0, 0, 0, 0};
  if (p.shadow.a > 0.0f && p.shadowSize > 0.0f) {
    const Vec2 sc = centre + p.shadowOffset;
    Box shadowOuter;
    boxes(sc, p.shadowSize, FlatInset(radius, 0.0f, p.shadowSize, true), shadowOuter, shadowMiddle);
    const uint32_t c = gl::PackColor(p.shadow);
    auto shade = [&](const Box& b) { AddShape(b, sc, half, radius, 0.0f, p.shadowSize, kShadow, c, c); };
    rim(shadowOuter, shadowMiddle, shade);
    if (!shadowMiddle.Empty()) {
      if (drawnMiddle.Empty()) {
        shade(shadowMiddle);
      } else {
        outside(shadowMiddle, drawnMiddle, shade);
      }
    }
  }
  const uint32_t fillColor = gl::PackColor(p.fill);
  const uint32_t borderColor = gl::PackColor(p.border);
  // The panel's rim: its corners and a thin band along the edges (feather
  // and border) are shaded; between that band and the middle it is flat.
  Box flatStrips[4];
  int strips = 0;
  if (fill || border) {
    auto shade = [&](const Box& b) {
      AddShape(b, centre, half, radius, border ? p.borderWidth : 0.0f, soft, kPanel, fillColor, borderColor);
    };
    const Box& o = panelOuter;
    const Box& m = panelMiddle;
    const float band = grow + edgeInset;
    if (m.Empty() || !fill || band >= grow + cornerInset) {
      rim(o, m, shade);
    } else {
      const float k = grow + cornerInset;  // corner squares
      shade(Box{o.x0, o.y0, o.x0 + k, o.y0 + k});
      shade(Box{o.x1 - k, o.y0, o.x1, o.y0 + k});
      shade(Box{o.x0, o.y1 - k, o.x0 + k, o.y1});
      shade(Box{o.x1 - k, o.y1 - k, o.x1, o.y1});
      shade(Box{m.x0, o.y0, m.x1, o.y0 + band});
      shade(Box{m.x0, o.y1 - band, m.x1, o.y1});
      shade(Box{o.x0, m.y0, o.x0 + band, m.y1});
      shade(Box{o.x1 - band, m.y0, o.x1, m.y1});
      flatStrips[strips++] = Box{m.x0, o.y0 + band, m.x1, m.y0};
      flatStrips[strips++] = Box{m.x0, m.y1, m.x1, o.y1 - band};
      flatStrips[strips++] = Box{o.x0 + band, m.y0, m.x0, m.y1};
      flatStrips[strips++] = Box{m.x1, m.y0, o.x1 - band, m.y1};
    }
  }
  for (int i = 0; i < strips; ++i) AddFlat(flatStrips[i], fillColor);
  if (!drawnMiddle.Empty()) {
    const Box both{std::max(panelMiddle.x0, shadowMiddle.x0), std::max(panelMiddle.y0, shadowMiddle.y0),
                   std::min(panelMiddle.x1, shadowMiddle.x1), std::min(panelMiddle.y1, shadowMiddle.y1)};
    if (shadowMiddle.Empty() || both.Empty()) {
      AddFlat(panelMiddle, fillColor);
    } else {
      AddFlat(both, gl::PackColor(Over(p.fill, p.shadow)));
      outside(panelMiddle, both, [&](const Box& b) { AddFlat(b, fillColor); });
    }
  }
}

bool GlUi::AddComposedText(const TextEntry& e, float x, float y, const TextStyle& s, FontLibrary& fonts) {
  const int h = e.layout.height;
  const int sx = static_cast<int>(std::round(s.shadowOffset.x)), sy = static_cast<int>(std::round(s.shadowOffset.y));
  // The ink of letters and shadow (a tall accent may reach above the box).
  int x0 = 0, y0 = 0, x1 = e.layout.width, y1 = h;
  for (const TextLayout::Placed& g : e.layout.glyphs) {
    x0 = std::min(x0, g.x + std::min(0, sx)), x1 = std::max(x1, g.x + g.width + std::max(0, sx));
    y0 = std::min(y0, h - g.y - g.height + std::min(0, sy)), y1 = std::max(y1, h - g.y + std::max(0, sy));
  }
  const int pw = x1 - x0, ph = y1 - y0;
  // The text's key (left by Text) with the colours and the shadow's offset.
  panelKey_ = key_;
  for (uint32_t v : {gl::PackColor(s.color), gl::PackColor(s.shadow), static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)})
    panelKey_.append(reinterpret_cast<const char*>(&v), sizeof v);
  panelKey_ += 't';
  auto it = composed_.find(panelKey_);
  if (it == composed_.end()) {
    if (!StillLongEnough(panelKey_)) return false;
    if (pw > kPictureMaxWidth || ph > kPictureMaxHeight || baked_ + pw * ph > kBakeBudget || panelAtlasFull_)
      return false;
    const auto region = panelAtlas_.Allocate(pw, ph);
    if (!region) {
      panelAtlasFull_ = true;
      return false;
    }
    baked_ += pw * ph;
    // Straight-alpha colours, rows from the bottom; each glyph laid over
    // what is there, the shadows first, as the blending would.
    std::vector<Color> px(static_cast<size_t>(pw) * ph, Color{0, 0, 0, 0});
    auto lay = [&](int ox, int oy, const Color& colour) {
      for (const TextLayout::Placed& g : e.layout.glyphs) {
        const GlyphBitmap* b = fonts.Glyph(g.glyph);
        if (!b || b->width <= 0) continue;
        const int left = ox + g.x - x0, top = oy + h - g.y - y0;  // above the glyph's top row
        for (int r = 0; r < b->height; ++r)
          for (int c = 0; c < b->width; ++c) {
            const int X = left + c, Y = top - 1 - r;
            const uint8_t cov = b->alpha[static_cast<size_t>(r) * b->width + c];
            if (!cov || X < 0 || Y < 0 || X >= pw || Y >= ph) continue;
            Color& d = px[static_cast<size_t>(Y) * pw + X];
            d = Over(Color{colour.r, colour.g, colour.b, colour.a * (cov / 255.0f)}, d);
          }
      }
    };
    lay(sx, sy, Quantized(s.shadow));
    lay(0, 0, Quantized(s.color));
    bake_.resize(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      const uint32_t v = gl::PackColor(px[i]);
      bake_[i * 4 + 0] = static_cast<uint8_t>(v >> 16), bake_[i * 4 + 1] = static_cast<uint8_t>(v >> 8);
      bake_[i * 4 + 2] = static_cast<uint8_t>(v), bake_[i * 4 + 3] = static_cast<uint8_t>(v >> 24);
    }
    panelAtlas_.Write(*region, bake_.data());
    it = composed_.emplace(panelKey_, ComposedText{*region, x0, y0}).first;
  }
  ComposedText& c = it->second;
  c.lastUsed = frame_;
  const float bx = x + c.x0, by = y + c.y0;
  const Vec2 corners[4] = {{bx, by}, {bx, by + ph}, {bx + pw, by + ph}, {bx + pw, by}};
  AddQuad(corners, Rect{float(c.region.x), float(c.region.y), float(pw), float(ph)}, 0xffffffffu, kPicture,
          kPanelAtlas);
  return true;
}

void GlUi::AddText(const Rect& r, const TextStyle& s, const std::string& text, FontLibrary& fonts) {
  const TextEntry* e = Text(text, s, fonts);
  if (!e) return;
  const float w = static_cast<float>(e->layout.width), h = static_cast<float>(e->layout.height);
  float x = s.hAlign == HAlign::Left ? r.x : s.hAlign == HAlign::Center ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
  float y = s.vAlign == VAlign::Bottom ? r.y : s.vAlign == VAlign::Middle ? r.y + (r.h - h) * 0.5f : r.y + r.h - h;
  // Whole pixels keep glyphs crisp: each texel lands on one pixel.
  x = std::round(x);
  y = std::round(y);
  if (s.shadow.a > 0.0f && AddComposedText(*e, x, y, s, fonts)) return;
  auto place = [&](float px, float py, const Color& color) {
    const uint32_t c = gl::PackColor(color);
    const float top = py + h;  // the box's top edge; layouts count rows down from it
    for (size_t i = 0; i < e->layout.glyphs.size(); ++i) {
      const TextLayout::Placed& g = e->layout.glyphs[i];
      const UiAtlas::Region& a = e->regions[i];
      if (a.w <= 0) continue;
      const float x0 = px + g.x, y1 = top - g.y, y0 = y1 - g.height, x1 = x0 + g.width;
      const Vec2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
      // The glyph's top row is the region's first.
      AddQuad(corners, Rect{float(a.x), float(a.y + a.h), float(a.w), -float(a.h)}, c, kTextured, 0);
    }
  };
  if (s.shadow.a > 0.0f) place(x + std::round(s.shadowOffset.x), y + std::round(s.shadowOffset.y), s.shadow);
  place(x, y, s.color);
}

bool GlUi::BuildFrame(const FrameData& f, const GlResources& res, FontLibrary& fonts) {
  used_ = 0;
  atlasFull_ = false;
  for (const UiCommand& cmd : f.ui) {
    switch (cmd.kind) {
      case UiCommand::Kind::Quad: {
        const UiQuad& q = cmd.quad;
        const Vec2 pivot(q.rect.x + q.pivot.x * q.rect.w, q.rect.y + q.pivot.y * q.rect.h);
        const Vec2 rel[4] = {{q.rect.x, q.rect.y},
                             {q.rect.x, q.rect.y + q.rect.h},
                             {q.rect.x + q.rect.w, q.rect.y + q.rect.h},
                             {q.rect.x + q.rect.w, q.rect.y}};
        Vec2 corners[4];
        const float a = glm::radians(q.rotation), cs = std::cos(a), sn = std::sin(a);
        for (int i = 0; i < 4; ++i) {
          const Vec2 d = (rel[i] - pivot) * q.scale;
          corners[i] = pivot + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        }
        const GLuint tex = q.texture ? res.FindTexture(q.texture.value) : 0;
        if (tex) {
          AddQuad(corners, q.uv, gl::PackColor(q.tint), kTextured, tex);
        } else {
          AddQuad(corners, Rect{}, gl::PackColor(q.tint), kFlat, 0);
        }
        break;
      }
      case UiCommand::Kind::Panel:
        AddPanel(cmd.rect, cmd.panel);
        break;
      case UiCommand::Kind::Text:
        AddText(cmd.rect, cmd.text, f.texts[cmd.textIndex], fonts);
        break;
    }
  }
  return !atlasFull_;
}

bool GlUi::Render(const FrameData& f, const GlResources& res, FontLibrary& fonts, Size target, FrameStats& stats) {
  ++frame_;
  baked_ = 0;
  // What was not drawn the frame before is moving or gone: forget it.
  for (auto it = seen_.begin(); it != seen_.end();) it = it->second.last + 1 < frame_ ? seen_.erase(it) : std::next(it);
  if (panelAtlasFull_ && frame_ >= panelAtlasChecked_ + kPictureAtlasRest) {
    // Out of room: start afresh with what screens show now, once a quarter
    // of the atlas holds pictures not drawn for a while. A screen with more
    // pictures than the atlas holds keeps those it has and draws the rest
    // as it comes, rather than making and sending them all again and again.
    panelAtlasChecked_ = frame_;
    const int64_t area = static_cast<int64_t>(panelAtlas_.size()) * panelAtlas_.size();
    if (StaleTexels() * 4 >= area) {
      panelAtlas_.Clear();
      panels_.clear();
      composed_.clear();
      panelAtlasFull_ = false;
    }
  }
  if (!BuildFrame(f, res, fonts)) {
    // Out of room: start the atlas afresh with what this frame shows.
    atlas_.Clear();
    glyphs_.clear();
    BuildFrame(f, res, fonts);
  }
  // Texts not drawn for three seconds are laid out again if they come back.
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > 180) {
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  stats.textCacheEntries = static_cast<int>(texts_.size());

  // One buffer: the batches one after another, glyph texels turned into
  // texture coordinates now that the atlas's size is known.
  vertices_.clear();
  for (size_t i = 0; i < used_; ++i) {
    const Batch& b = batches_[i];
    const size_t first = vertices_.size();
    vertices_.insert(vertices_.end(), b.vertices.begin(), b.vertices.end());
    if ((b.program != kTextured && b.program != kPicture) || (b.texture != 0 && b.texture != kPanelAtlas)) continue;
    const float inv = 1.0f / static_cast<float>(b.texture ? panelAtlas_.size() : atlas_.size());
    for (size_t k = first; k < vertices_.size(); ++k) {
      vertices_[k].uv[0] *= inv;
      vertices_[k].uv[1] *= inv;
    }
  }
  if (vertices_.empty()) return true;

  GLint restore = 0;
  const int set = BindColourOnly(restore) && BuildPrograms(1) ? 1 : 0;
  glViewport(0, 0, target.width, target.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (target.width != screen_.width || target.height != screen_.height) {
    for (const auto& programs : programs_)
      for (const UiProgram& p : programs) {
        if (!p.id || p.screen < 0) continue;
        glUseProgram(p.id);
        glUniform2f(p.screen, static_cast<float>(target.width), static_cast<float>(target.height));
      }
    screen_ = target;
  }
  glActiveTexture(GL_TEXTURE0);
  atlas_.Upload();
  panelAtlas_.Upload();
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A UI that did not change keeps last frame's buffer.
  if (vertices_.size() != uploaded_.size() ||
      std::memcmp(vertices_.data(), uploaded_.data(), vertices_.size() * sizeof(Vertex)) != 0) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    uploaded_ = vertices_;
  }
  GLuint current = 0;
  GLuint bound = ~0u;
  size_t first = 0;
  for (size_t i = 0; i < used_; ++i) {
    const Batch& b = batches_[i];
    const size_t count = b.vertices.size();
    const GLuint program = programs_[set][b.program].id;
    if (program != current) {
      current = program;
      glUseProgram(program);
    }
    if (b.program == kTextured || b.program == kPicture) {
      const GLuint tex = b.texture == kPanelAtlas ? panelAtlas_.texture() : b.texture ? b.texture : atlas_.texture();
      if (tex != bound) {
        bound = tex;
        glBindTexture(GL_TEXTURE_2D, tex);
      }
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    first += count;
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(count / 3);
  }
  glBindVertexArray(0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(restore));
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  return gl::CheckErrors("ui pass");
}

}  // namespace kv::render
