// The sun's shadow: the shadow map (depth from the sun, instanced like the
// main pass) and the cheap alternative, blob shadows on the ground.
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "platform/core/log.h"
#include "platform/render/gl_scene.h"

namespace kv::render {

// Makes the depth texture and its framebuffer on first use and gives the same texture new storage
// when the size changes. With an unchanged size it returns at once, so it can be called for every
// map drawn. It leaves framebuffer 0 bound after any real work.
bool GlScene::EnsureShadowMap(int size) {
  if (shadowTex_ && shadowSize_ == size) return true;
  if (!shadowTex_) glGenTextures(1, &shadowTex_);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a sampler2DShadow lookup return the result of "reference <= stored depth", so a lit
  // point reads 1, instead of the depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, and desktop GL counts the framebuffer as complete only if no
  // draw or read buffer names one.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log("render: shadow map framebuffer incomplete; shadows off");
    glDeleteTextures(1, &shadowTex_);
    // The zeroed name keeps the early return above from accepting a texture that is gone; the next
    // call starts again.
    shadowTex_ = 0;
    return false;
  }
  shadowSize_ = size;
  return true;
}

// Collects one item per caster and opaque mesh slot, sorts them so equal mesh and slot pairs are
// neighbours, then draws each run as one instanced call. It ends with the shadow framebuffer
// bound, its viewport set and culling off, so whatever draws next must set its own.
void GlScene::RenderShadowMap(const FrameData& f, const GlResources& res, FrameStats& stats) {
  const int size = std::clamp(f.environment.shadows.mapSize, 64, 4096);
  if (!depth_.id || !EnsureShadowMap(size)) return;
  items_.clear();
  for (uint32_t idx : f.shadow.casters) {
    const MeshDraw& d = f.meshes[idx];
    const GlMesh* mesh = res.FindMesh(d.mesh.value);
    if (!mesh) continue;
    for (uint32_t s = 0; s < mesh->slots.size(); ++s) {
      // Slots beyond the draw's materials reuse its last one: with 2 materials, slot 3 takes the
      // second.
      const Material* m = f.FindMaterial(f.materialSlots[d.firstMaterial + std::min(s, d.materialCount - 1)]);
      if (!m || m->transparent) continue;
      items_.push_back(Item{0, m->doubleSided, d.mirrored, 0, d.mesh.value, s, idx, 0.0f});
    }
  }
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return std::tie(a.mesh, a.slot) < std::tie(b.mesh, b.slot); });
  // Filled in sorted order, so matrix i belongs to items_[i] and a run of items is also a run of
  // matrices.
  matrices_.clear();
  for (const Item& it : items_) matrices_.push_back(f.meshes[it.draw].transform);
  Upload(matrices_);

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  // The scissor test and the depth mask both limit glClear, so they are set before it.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both faces: thin and open meshes still cast. Slope bias fights acne.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(depth_.id);
  gl::SetMat4(depth_.viewProj, f.shadow.viewProjection);
  // Each pass handles the run [i, j). With four items of one pair and two of another, the second
  // draw starts four matrices into the buffer and has two instances.
  for (size_t i = 0; i < items_.size();) {
    size_t j = i + 1;
    while (j < items_.size() && items_[j].mesh == items_[i].mesh && items_[j].slot == items_[i].slot) ++j;
    // Not null here: items were added only for meshes that FindMesh returned.
    const GlMesh* mesh = res.FindMesh(items_[i].mesh);
    const SubMesh& sub = mesh->slots[items_[i].slot];
    glBindVertexArray(mesh->vao);
    GlResources::BindInstanceMatrices(instanceVbo_, i * sizeof(Mat4));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), mesh->indexType,
                            mesh->IndexOffset(sub.indexStart), static_cast<GLsizei>(j - i));
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(sub.indexCount / 3) * static_cast<int64_t>(j - i);
    i = j;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  shadowReady_ = true;
}

// Draws the blobs in view as one instanced call of a shared quad, using the mesh program without
// lighting or shadow map. Does nothing if the quad or its program is not available.
void GlScene::DrawBlobs(const FrameData& f, const CameraView& v, const GlResources& res, FrameStats& stats) {
  if (!f.blobsActive) return;
  const GlMesh* quad = res.FindMesh(kBlobMeshId);
  MeshProgram* p = quad ? Program(kVariantTextured | (quad->flatFaces ? kVariantFlatFaces : 0u)) : nullptr;
  if (!p || !quad) return;
  std::vector<Mat4> blobs;
  for (const Sphere& b : f.blobs) {
    if (!v.frustum.Intersects(b)) continue;
    // A radius of 0.4 scales the quad by 0.8 along x and z; the small lift in y keeps it off the
    // ground plane.
    const float d = 2.0f * b.radius;
    blobs.push_back(glm::translate(Mat4(1.0f), b.center + Vec3(0, 0.015f, 0)) * glm::scale(Mat4(1.0f), Vec3(d, 1, d)));
  }
  if (blobs.empty()) return;
  // Blobs have their own buffer, so the matrices in instanceVbo_ stay untouched.
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(Mat4)), blobs.data(), GL_STREAM_DRAW);
  glUseProgram(p->id);
  SetPassUniforms(*p, f, v);
  // Set after SetPassUniforms, so nothing it writes can replace these values.
  gl::SetColor(p->baseColor, Color{0, 0, 0, std::clamp(f.environment.shadows.strength, 0.0f, 1.0f)});
  gl::SetFloat(p->vertexColorMix, 0.0f);
  gl::SetRgb(p->emissive, Color{0, 0, 0, 1});
  gl::SetFloat(p->twoSided, 0.0f);
  if (p->fogColor >= 0) glUniform4f(p->fogColor, 0, 0, 0, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, res.SoftDot());
  // Darken what is there, sit just above the ground, write no depth.
  glEnable(GL_BLEND);
  // Black at alpha 0.5 turns a ground value of 0.8 into 0.4; the target's alpha is kept as it was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative offsets pull the quad towards the viewer, so it passes the depth test against the
  // ground it lies on.
  glPolygonOffset(-1.0f, -4.0f);
  SetFaceCulling(false, false);
  glBindVertexArray(quad->vao);
  GlResources::BindInstanceMatrices(blobVbo_, 0);
  const SubMesh& sub = quad->slots[0];
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), quad->indexType,
                          quad->IndexOffset(sub.indexStart),
                          static_cast<GLsizei>(blobs.size()));
  ++stats.drawCalls;
  stats.triangles += static_cast<int64_t>(blobs.size()) * 2;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace kv::render
