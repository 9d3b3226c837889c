#include "platform/render/gl_ui.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/log.h"

namespace kv::render {

// --- Text cache ----------------------------------------------------------------

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture);
}

const TextCache::Entry* TextCache::Get(std::string_view text, const TextStyle& style, FontLibrary& fonts,
                                       uint64_t frame) {
  const int px = FontLibrary::PixelSize(style.size);
  const bool multiline = text.find('\n') != std::string_view::npos;
  std::string key;
  key.reserve(text.size() + 12);
  key.append(text);
  key += '\x1f';
  key += std::to_string(px);
  key += style.bold ? 'b' : 'r';
  if (multiline) key += static_cast<char>('0' + static_cast<int>(style.hAlign));
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame;
    return it->second.texture ? &it->second : nullptr;
  }
  Entry e;
  e.lastUsed = frame;
  if (fonts.Render(text, static_cast<float>(px), style.bold, style.hAlign, scratch_)) {
    e.texture = gl::UploadRgba(0, scratch_, TextureSettings{TextureFilter::Linear, TextureWrap::Clamp});
    e.width = scratch_.width;
    e.height = scratch_.height;
  }
  auto [pos, inserted] = entries_.emplace(std::move(key), e);
  return pos->second.texture ? &pos->second : nullptr;
}

void TextCache::Trim(uint64_t frame, uint64_t maxAge, size_t maxEntries) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastUsed > maxAge) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  while (entries_.size() > maxEntries) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    if (oldest->second.texture) glDeleteTextures(1, &oldest->second.texture);
    entries_.erase(oldest);
  }
}

// --- UI pass ---------------------------------------------------------------------

GlUi::~GlUi() {
  for (UiProgram& p : programs_) DeleteProgram(p.id);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool GlUi::Init(ShaderDialect dialect) {
  for (int program = 0; program < 2; ++program)
    if (!programs_[program].Build(ShaderHeader(dialect), program)) return false;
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

void GlUi::Push(Mode mode, GLuint texture, const Vertex quad[4]) {
  const size_t first = vertices_.size();
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(quad[i]);
  // Shapes (panels, shadows) read no texture: any texture continues their batch.
  const int program = mode == kTextured ? 0 : 1;
  if (!batches_.empty() && batches_.back().program == program && (program == 1 || batches_.back().texture == texture)) {
    batches_.back().count += 6;
  } else {
    batches_.push_back(Batch{program, texture, first, 6});
  }
}

void GlUi::AddQuad(const Vec2 corners[4], const Rect& uv, const Color& color, GLuint texture) {
  // Corners: bottom-left, top-left, top-right, bottom-right.
  const float u[4] = {uv.x, uv.x, uv.x + uv.w, uv.x + uv.w};
  const float v[4] = {uv.y, uv.y + uv.h, uv.y + uv.h, uv.y};
  const uint32_t c = gl::PackColor(color);
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = Vertex{{corners[i].x, corners[i].y}, {u[i], v[i]}, c, {0, 0, 0, 0}, {0, kTextured, 0, 0}, 0};
  }
  Push(kTextured, texture, q);
}

void GlUi::AddShape(const Rect& r, float grow, const Color& fill, const Color& border, float radius, float borderWidth,
                    float softness, Mode mode) {
  const Vec2 half(r.w * 0.5f, r.h * 0.5f);
  const Vec2 centre(r.x + half.x, r.y + half.y);
  const Vec2 local[4] = {{-half.x - grow, -half.y - grow},
                         {-half.x - grow, half.y + grow},
                         {half.x + grow, half.y + grow},
                         {half.x + grow, -half.y - grow}};
  const uint32_t c = gl::PackColor(fill), b = gl::PackColor(border);
  Vertex q[4];
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = centre + local[i];
    q[i] = Vertex{{p.x, p.y},
                  {0, 0},
                  c,
                  {half.x, half.y, radius, borderWidth},
                  {softness, static_cast<float>(mode), local[i].x, local[i].y},
                  b};
  }
  Push(mode, white_, q);
}

bool GlUi::Render(const FrameData& f, const GlResources& res, FontLibrary& fonts, Size target, FrameStats& stats) {
  ++frame_;
  white_ = res.White();
  vertices_.clear();
  batches_.clear();
  for (const UiCommand& cmd : f.ui) {
    switch (cmd.kind) {
      case UiCommand::Kind::Quad: {
        const UiQuad& q = cmd.quad;
        const Vec2 pivot(q.rect.x + q.pivot.x * q.rect.w, q.rect.y + q.pivot.y * q.rect.h);
        const Vec2 rel[4] = {{q.rect.x, q.rect.y},
                             {q.rect.x, q.rect.y + q.rect.h},
                             {q.rect.x + q.rect.w, q.rect.y + q.rect.h},
                             {q.rect.x + q.rect.w, q.rect.y}};
        const float a = glm::radians(q.rotation), cs = std::cos(a), sn = std::sin(a);
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
          const Vec2 d = (rel[i] - pivot) * q.scale;
          corners[i] = pivot + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        }
        GLuint tex = q.texture ? res.FindTexture(q.texture.value) : 0;
        AddQuad(corners, q.uv, q.tint, tex ? tex : white_);
        break;
      }
      case UiCommand::Kind::Panel: {
        const PanelStyle& p = cmd.panel;
        if (p.shadow.a > 0.0f && p.shadowSize > 0.0f) {
          const Rect s{cmd.rect.x + p.shadowOffset.x, cmd.rect.y + p.shadowOffset.y, cmd.rect.w, cmd.rect.h};
          AddShape(s, p.shadowSize, p.shadow, p.shadow, p.radius, 0.0f, p.shadowSize, kShadow);
        }
        AddShape(cmd.rect, p.softness + 1.0f, p.fill, p.border, p.radius, p.borderWidth, p.softness, kPanel);
        break;
      }
      case UiCommand::Kind::Text: {
        const TextStyle& s = cmd.text;
        const TextCache::Entry* e = text_.Get(f.texts[cmd.textIndex], s, fonts, frame_);
        if (!e) break;
        const Rect& r = cmd.rect;
        const float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
        float x = s.hAlign == HAlign::Left ? r.x : s.hAlign == HAlign::Center ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
        float y = s.vAlign == VAlign::Bottom   ? r.y
                  : s.vAlign == VAlign::Middle ? r.y + (r.h - h) * 0.5f
                                               : r.y + r.h - h;
        // Whole pixels keep glyphs crisp.
        x = std::round(x);
        y = std::round(y);
        auto place = [&](float px, float py, const Color& c) {
          const Vec2 corners[4] = {{px, py}, {px, py + h}, {px + w, py + h}, {px + w, py}};
          AddQuad(corners, Rect{0, 0, 1, 1}, c, e->texture);
        };
        if (s.shadow.a > 0.0f) place(x + std::round(s.shadowOffset.x), y + std::round(s.shadowOffset.y), s.shadow);
        place(x, y, s.color);
        break;
      }
    }
  }
  text_.Trim(frame_, 180, 1024);
  stats.textCacheEntries = static_cast<int>(text_.Size());
  if (vertices_.empty()) return true;

  glViewport(0, 0, target.width, target.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (UiProgram& p : programs_) {
    glUseProgram(p.id);
    if (p.screen >= 0) glUniform2f(p.screen, static_cast<float>(target.width), static_cast<float>(target.height));
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  int current = -1;
  GLuint bound = 0;
  for (const Batch& b : batches_) {
    if (b.program != current) {
      current = b.program;
      glUseProgram(programs_[current].id);
    }
    if (b.program == 0 && b.texture != bound) {
      bound = b.texture;
      glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(b.count / 3);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  return gl::CheckErrors("ui pass");
}

}  // namespace kv::render
