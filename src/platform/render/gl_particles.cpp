// Particle billboards: all visible emitters of a camera go into one
// instance buffer upload, then one instanced strip per emitter.
#include <algorithm>

#include "platform/render/gl_scene.h"

namespace kv::render {

// Draws particles as camera-facing quads, with one instance per particle. Init builds the program
// and a vertex array that steps through four shared corners per vertex and through the particle
// data per instance. Draw then sorts the camera's visible emitters, flattens their particles into
// one array with a range per emitter, uploads it once and issues one instanced strip per range.
// Init has to succeed before Draw does anything, and a GL context must be current for both and for
// the destructor.
GlParticles::~GlParticles() {
  DeleteProgram(program_.id);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (cornerVbo_) glDeleteBuffers(1, &cornerVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool GlParticles::Init(const std::string& header) {
  if (!program_.Build(header)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &cornerVbo_);
  glGenBuffers(1, &instanceVbo_);
  const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Only the enables and divisors are fixed here. The pointers of attributes 1 to 3 depend on
  // where an emitter's particles begin, so Draw sets them before each strip.
  for (GLuint a = 1; a <= 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return true;
}

void GlParticles::Draw(const FrameData& f, const CameraView& v, const GlResources& res, FrameStats& stats) {
  if (v.visibleEmitters.empty() || !program_.id) return;
  const Vec3 eye = v.camera.position;

  // Emitters far to near, then each emitter's particles (alpha only).
  order_.clear();
  for (uint32_t e : v.visibleEmitters) {
    order_.emplace_back(glm::length(f.emitters[e].bounds.Center() - eye), e);
  }
  // Blending over what is already drawn needs the farthest first. Whole emitters are ordered by
  // the centre of their bounds, so particles of overlapping emitters are not interleaved.
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  instances_.clear();
  ranges_.clear();
  std::vector<std::pair<float, uint32_t>> byDepth;
  for (const auto& [dist, e] : order_) {
    const ParticleEmitter& em = *f.emitters[e].emitter;
    const auto particles = em.Particles();
    const size_t first = instances_.size();
    byDepth.clear();
    for (uint32_t i = 0; i < particles.size(); ++i) {
      const Vec3 d = particles[i].position - eye;
      // The squared distance orders particles just as the distance would, without a square root.
      byDepth.emplace_back(glm::dot(d, d), i);
    }
    // Additive particles sum to the same colour in any order, so they keep the emitter's own
    // order.
    if (em.Settings().blend == ParticleBlend::Alpha) {
      std::sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    for (const auto& [d2, i] : byDepth) {
      const Particle& p = particles[i];
      Instance inst;
      inst.posSize[0] = p.position.x;
      inst.posSize[1] = p.position.y;
      inst.posSize[2] = p.position.z;
      inst.posSize[3] = em.SizeOf(p);
      inst.velRot[0] = p.velocity.x;
      inst.velRot[1] = p.velocity.y;
      inst.velRot[2] = p.velocity.z;
      inst.velRot[3] = glm::radians(p.rotation);
      inst.color = gl::PackColor(em.ColorOf(p));
      instances_.push_back(inst);
    }
    // Emitters with 3 and 5 particles give ranges starting at 0 and 3; an empty one gets a count
    // of 0 and is skipped when drawing.
    ranges_.push_back(Range{&em, first, instances_.size() - first});
  }
  if (instances_.empty()) return;

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);
  glUseProgram(program_.id);
  gl::SetMat4(program_.viewProj, v.matrices.viewProjection);
  gl::SetVec3(program_.camRight, v.camera.rotation * math::kRight);
  gl::SetVec3(program_.camUp, v.camera.rotation * math::kUp);
  gl::SetVec3(program_.cameraPos, eye);
  const Fog& fog = f.environment.fog;
  if (program_.fogColor >= 0) {
    glUniform4f(program_.fogColor, fog.color.r, fog.color.g, fog.color.b, fog.enabled ? fog.color.a : 0.0f);
  }
  // The reciprocal spares the shader a division: fog from 20 to 70 sends 0.02. The floor keeps an
  // end at or before the start from dividing by zero.
  if (program_.fogRange >= 0) glUniform2f(program_.fogRange, fog.start, 1.0f / std::max(fog.end - fog.start, 1e-3f));
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Billboards still test against depth if the test is on, but must not write it, or a quad's
  // transparent edges would hide what is drawn behind them later.
  glDepthMask(GL_FALSE);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
  for (const Range& r : ranges_) {
    if (r.count == 0) continue;
    const EmitterSettings& s = r.emitter->Settings();
    const bool additive = s.blend == ParticleBlend::Additive;
    if (additive) {
      // Colour is added unscaled by source alpha, and the target's alpha is left as it was.
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    GLuint tex = s.texture ? res.FindTexture(s.texture.value) : 0;
    // Reached when the emitter has no texture or its handle is not found.
    if (!tex) tex = s.shape == ParticleShape::Square ? res.White() : res.SoftDot();
    glBindTexture(GL_TEXTURE_2D, tex);
    gl::SetFloat(program_.additive, additive ? 1.0f : 0.0f);
    gl::SetFloat(program_.stretch, std::max(s.stretch, 0.0f));
    const size_t base = r.first * sizeof(Instance);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    // GL 3.3 has no base instance for draws, so the range's start goes into the pointers as a byte
    // offset. They read from instanceVbo_, which must still be the bound array buffer here.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 16));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(base + 32));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(r.count));
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(r.count) * 2;
  }
  // The last emitter may have been additive, so the alpha blend function is put back.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

}  // namespace kv::render
