// GL helpers for the backend (private to this folder).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/render/render_types.h"

namespace kv::render::gl {

// Logs pending GL errors with `where`; returns false if there were any.
// Stops logging after a few dozen so a broken driver cannot flood the log.
bool CheckErrors(const char* where);

// Uploads RGBA8 pixels (top row first) so that v = 0 samples the bottom
// row. Creates the texture when `texture` is 0. Returns the GL name.
GLuint UploadRgba(GLuint texture, const Image& image, const TextureSettings& settings);

inline void SetColor(GLint location, const Color& c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}
inline void SetRgb(GLint location, const Color& c, float scale = 1.0f) {
  if (location >= 0) glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}
inline void SetVec3(GLint location, const Vec3& v) {
  if (location >= 0) glUniform3f(location, v.x, v.y, v.z);
}
inline void SetMat4(GLint location, const Mat4& m) {
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
}
inline void SetFloat(GLint location, float v) {
  if (location >= 0) glUniform1f(location, v);
}

// Colour as four normalized bytes for vertex attributes.
inline uint32_t PackColor(const Color& c) {
  auto b = [](float v) { return static_cast<uint32_t>((v <= 0 ? 0.0f : v >= 1 ? 1.0f : v) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

}  // namespace kv::render::gl
