// Opaque meshes are drawn instanced: every visible (mesh, slot, material)
// pair becomes one glDrawElementsInstanced, whatever the number of objects.
#include "platform/render/gl_scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "platform/core/log.h"

namespace kv::render {
namespace {

unsigned VariantOf(const Material& m, bool hasTexture, bool shadows, bool flatFaces) {
  unsigned v = flatFaces ? kVariantFlatFaces : 0u;
  if (m.lit) v |= kVariantLit;
  if (hasTexture) v |= kVariantTextured;
  if (m.cutout && hasTexture) return v | kVariantCutout;  // its own fragment program, without the shadow map
  if (m.lit && shadows && m.receiveShadows) v |= kVariantShadows;
  return v;
}

// The sky dome: rings of directions by elevation (degrees), dense near the
// horizon where the gradient turns fastest; kSkySegments around.
constexpr int kSkySegments = 32;
constexpr float kSkyRings[] = {-90, -30, -8, -2, 0, 2, 5, 9, 15, 23, 33, 45, 60, 75, 90};
constexpr int kSkyRingCount = static_cast<int>(sizeof(kSkyRings) / sizeof(kSkyRings[0]));

Vec3 TowardsSun(const SunLight& sun) {
  return -glm::normalize(glm::length(sun.direction) > 0 ? sun.direction : Vec3(0, -1, 0));
}

// Below the horizon the dome is the horizon colour plus the sun's halo,
// which shows only around the sun. The parts of the lower dome where the
// halo is too faint to change a pixel are left out: the camera's clear to
// the horizon colour gives the same pixels there, and the ground that hides
// most of the lower dome no longer costs the rasterizer a depth test per
// pixel. Fills in the index ranges of the dome to draw; returns false when
// some part is left out (the colour must then be cleared).
bool SkyRanges(const Environment& e, std::vector<GLsizei>& counts, std::vector<const void*>& offsets) {
  counts.clear();
  offsets.clear();
  const Vec3 toSun = TowardsSun(e.sun);
  const Color& c = e.sun.color;
  const float glow = std::max(e.sky.sunGlow, 0.0f) * e.sun.intensity * std::max({c.r, c.g, c.b, 0.0f});
  constexpr float kInvisible = 0.2f / 255.0f;  // less than a step of 8-bit colour, whatever the rounding
  // The halo at a vertex of the dome, as the sky's vertex shader works it out.
  auto shows = [&](int ring, int segment) {
    const float elevation = glm::radians(kSkyRings[ring]);
    const float a = glm::two_pi<float>() * static_cast<float>(segment) / kSkySegments;
    const Vec3 d(std::cos(elevation) * std::sin(a), std::sin(elevation), std::cos(elevation) * std::cos(a));
    float s = std::max(glm::dot(d, toSun), 0.0f);
    s *= s;
    s *= s;
    s *= s;
    s *= s;
    return glow * (s * s * 0.5f + s * 0.15f) >= kInvisible;
  };
  // Quads are laid out band by band, kSkySegments a band, six indices each.
  int end = -1;  // the quad after the last range
  auto add = [&](int firstQuad, int quadCount) {
    if (firstQuad == end) {
      counts.back() += quadCount * 6;
    } else {
      counts.push_back(quadCount * 6);
      offsets.push_back(reinterpret_cast<const void*>(static_cast<size_t>(firstQuad) * 6 * sizeof(uint16_t)));
    }
    end = firstQuad + quadCount;
  };
  bool whole = true;
  int band = 0;
  for (; band + 1 < kSkyRingCount && kSkyRings[band + 1] <= 0.0f; ++band) {
    int run = -1;  // first segment of the current run of segments drawn
    for (int seg = 0; seg <= kSkySegments; ++seg) {
      const bool draw = seg < kSkySegments &&
                        (shows(band, seg) || shows(band, seg + 1) || shows(band + 1, seg) || shows(band + 1, seg + 1));
      if (draw && run < 0) run = seg;
      if (!draw && run >= 0) {
        add(band * kSkySegments + run, seg - run);
        run = -1;
      }
      whole = whole && draw;
    }
  }
  add(band * kSkySegments, (kSkyRingCount - 1 - band) * kSkySegments);  // from the horizon up: all of it
  return whole;
}

}  // namespace

void SetFaceCulling(bool doubleSided, bool mirrored) {
  if (doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  // Our front faces are clockwise; a mirroring transform turns them around.
  glFrontFace(mirrored ? GL_CCW : GL_CW);
}

GlScene::~GlScene() {
  for (MeshProgram& p : mesh_) DeleteProgram(p.id);
  DeleteProgram(depth_.id);
  DeleteProgram(sky_.id);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (blobVbo_) glDeleteBuffers(1, &blobVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (skyIbo_) glDeleteBuffers(1, &skyIbo_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

bool GlScene::Init(ShaderDialect dialect, GlResources& res) {
  header_ = ShaderHeader(dialect);
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &blobVbo_);
  if (!res.UploadMesh(kBlobMeshId, primitives::Plane(1.0f, 1.0f))) return false;
  BuildSkyDome();
  // Build the common variants now so a broken driver shows at start-up.
  const bool ok = depth_.Build(header_) && sky_.Build(header_) && particles_.Init(header_) &&
                  Program(kVariantLit | kVariantShadows) && Program(kVariantLit | kVariantFlatFaces) && Program(0);
  return ok && gl::CheckErrors("scene init");
}

void GlScene::BuildSkyDome() {
  // The colour is worked out per vertex, so the pixels cost little.
  constexpr int kSegments = kSkySegments;
  constexpr int kRingCount = kSkyRingCount;
  std::vector<float> dirs;
  for (float elevation : kSkyRings) {
    const float e = glm::radians(elevation);
    for (int s = 0; s <= kSegments; ++s) {
      const float a = glm::two_pi<float>() * s / kSegments;
      dirs.insert(dirs.end(), {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)});
    }
  }
  std::vector<uint16_t> indices;
  for (int r = 0; r + 1 < kRingCount; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const auto i0 = static_cast<uint16_t>(r * (kSegments + 1) + s);
      const auto i1 = static_cast<uint16_t>(i0 + kSegments + 1);
      indices.insert(indices.end(), {i0, i1, static_cast<uint16_t>(i1 + 1), i0, static_cast<uint16_t>(i1 + 1),
                                     static_cast<uint16_t>(i0 + 1)});
    }
  }
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glGenBuffers(1, &skyIbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

MeshProgram* GlScene::Program(unsigned variant) {
  MeshProgram& p = mesh_[variant];
  if (!p.id && !meshTried_[variant]) {
    meshTried_[variant] = true;
    p.Build(header_, variant);
    ++programsBuilt_;
  }
  return p.id ? &p : nullptr;
}

void GlScene::Upload(const std::vector<Mat4>& matrices) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(matrices.size() * sizeof(Mat4)), matrices.data(),
               GL_STREAM_DRAW);
}

void GlScene::Sent(int64_t triangles) {
  if (partTriangles_ <= 0) return;
  unflushed_ += triangles;
  if (unflushed_ < partTriangles_) return;
  glFlush();
  unflushed_ = 0;
}

bool GlScene::Render(const FrameData& f, const GlResources& res, GLuint target, Size size, FrameStats& stats) {
  shadowReady_ = false;
  unflushed_ = 0;
  const int built = programsBuilt_;
  if (f.shadow.active && !f.shadow.casters.empty()) RenderShadowMap(f, res, stats);

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, size.width, size.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Start from the horizon colour unless the first camera clears everything itself.
  const bool covered = !f.cameras.empty() && f.cameras[0].x == 0 && f.cameras[0].y == 0 &&
                       f.cameras[0].width == size.width && f.cameras[0].height == size.height &&
                       (f.cameras[0].camera.clear == ClearMode::Sky || f.cameras[0].camera.clear == ClearMode::Color);
  if (!covered) {
    const Color& h = f.environment.sky.horizon;
    glClearColor(h.r, h.g, h.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraView& v : f.cameras) {
    if (v.width > 0 && v.height > 0) RenderCamera(f, v, res, stats);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  stats.programsBuilt += programsBuilt_ - built;
  return gl::CheckErrors("3D passes");
}

void GlScene::SetPassUniforms(MeshProgram& p, const FrameData& f, const CameraView& v) {
  if (p.passSerial == passSerial_) return;
  p.passSerial = passSerial_;
  const Environment& e = f.environment;
  gl::SetMat4(p.viewProj, v.matrices.viewProjection);
  const float range = std::max(e.fog.end - e.fog.start, 1e-3f);
  if (p.fogRange >= 0) glUniform2f(p.fogRange, e.fog.start, 1.0f / range);
  const Vec3 toSun = -glm::normalize(glm::length(e.sun.direction) > 0 ? e.sun.direction : Vec3(0, -1, 0));
  gl::SetVec3(p.sunDir, toSun);
  gl::SetRgb(p.sunColor, e.sun.color, e.sun.intensity);
  gl::SetRgb(p.ambientSky, e.ambient.sky, e.ambient.intensity);
  gl::SetRgb(p.ambientGround, e.ambient.ground, e.ambient.intensity);
  if (p.shadowViewProj >= 0) {
    gl::SetMat4(p.shadowViewProj, f.shadow.viewProjection);
    gl::SetFloat(p.shadowNormalOffset, f.shadow.texelWorld * 1.5f);
    if (p.shadowParams >= 0) glUniform3f(p.shadowParams, e.shadows.strength, e.shadows.bias, 1.0f / 0.06f);
  }
}

void GlScene::RenderCamera(const FrameData& f, const CameraView& v, const GlResources& res, FrameStats& stats) {
  ++passSerial_;
  glViewport(v.x, v.y, v.width, v.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.width, v.height);
  glDepthMask(GL_TRUE);
  switch (v.camera.clear) {
    case ClearMode::Sky: {
      // A whole dome paints every pixel geometry leaves: depth is enough.
      // Otherwise the horizon colour fills in under the part drawn.
      const Color& h = f.environment.sky.horizon;
      glClearColor(h.r, h.g, h.b, 1.0f);
      const bool wholeDome = sky_.id && SkyRanges(f.environment, skyCounts_, skyOffsets_);
      glClear(wholeDome ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case ClearMode::Color: {
      const Color& c = v.camera.background;
      glClearColor(c.r, c.g, c.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case ClearMode::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearMode::None:
      break;
  }

  // Sort opaque slots into batches; transparent ones go far to near. Only
  // what touches the shadow box reads the shadow map (reads are costly on
  // software rasterizers, and a long view is mostly outside the box).
  const bool shadows = shadowReady_;
  const Frustum shadowBox(f.shadow.viewProjection);
  items_.clear();
  rangeCounts_.clear();
  rangeOffsets_.clear();
  std::vector<Item> transparent;
  for (size_t k = 0; k < v.visibleMeshes.size(); ++k) {
    const uint32_t idx = v.visibleMeshes[k];
    const MeshDraw& d = f.meshes[idx];
    const GlMesh* mesh = res.FindMesh(d.mesh.value);
    if (!mesh) continue;
    const auto [spanFirst, spanCount] = v.sectionSpans[k];
    const Vec3 nearest = glm::clamp(v.camera.position, d.worldBounds.min, d.worldBounds.max);
    const float boxDistance = glm::length(nearest - v.camera.position);
    for (uint32_t s = 0; s < mesh->slots.size(); ++s) {
      const MaterialId id = f.materialSlots[d.firstMaterial + std::min(s, d.materialCount - 1)];
      const Material* m = f.FindMaterial(id);
      if (!m) continue;
      const bool textured = m->texture && res.FindTexture(m->texture.value) != 0;
      const bool inShadowBox = shadows && shadowBox.Intersects(d.worldBounds);
      Item it{VariantOf(*m, textured, inShadowBox, mesh->flatFaces),
              m->doubleSided,
              d.mirrored,
              id.value,
              d.mesh.value,
              s,
              idx,
              boxDistance};
      if (spanCount > 0 && !m->transparent) {
        // The slot's seen sections, near to far, as one multi-draw.
        it.rangeFirst = static_cast<uint32_t>(rangeCounts_.size());
        bool first = true;
        uint32_t rangeEnd = 0;
        for (uint32_t q = spanFirst; q < spanFirst + spanCount; ++q) {
          const VisibleSection& seen = v.visibleSections[q];
          const MeshSection& sec = (*d.sections)[seen.section];
          if (sec.slot != s) continue;
          if (first) it.distance = seen.distance, first = false;
          if (rangeCounts_.size() > it.rangeFirst && sec.indexStart == rangeEnd) {
            rangeCounts_.back() += static_cast<GLsizei>(sec.indexCount);  // runs on from the last range
          } else {
            rangeCounts_.push_back(static_cast<GLsizei>(sec.indexCount));
            rangeOffsets_.push_back(mesh->IndexOffset(sec.indexStart));
          }
          rangeEnd = sec.indexStart + sec.indexCount;
        }
        it.rangeCount = static_cast<uint32_t>(rangeCounts_.size()) - it.rangeFirst;
        if (it.rangeCount == 0) continue;  // this slot has nothing in view
      }
      if (m->transparent) {
        transparent.push_back(it);
      } else {
        items_.push_back(it);
      }
    }
  }
  // Within a batch, near to far: early depth rejects what is hidden.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return std::tie(a.variant, a.doubleSided, a.material, a.mesh, a.slot, a.mirrored, a.distance) <
           std::tie(b.variant, b.doubleSided, b.material, b.mesh, b.slot, b.mirrored, b.distance);
  });
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Item& a, const Item& b) { return a.distance > b.distance; });
  const size_t transparentBegin = items_.size();
  items_.insert(items_.end(), transparent.begin(), transparent.end());
  OrderBatches(transparentBegin);
  matrices_.clear();
  for (const Item& it : items_) matrices_.push_back(f.meshes[it.draw].transform);
  Upload(matrices_);

  if (shadows) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  DrawItems(f, v, res, 0, transparentBegin, stats);
  DrawBlobs(f, v, res, stats);
  if (v.camera.clear == ClearMode::Sky) DrawSky(f, v);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawItems(f, v, res, transparentBegin, items_.size(), stats);
  particles_.Draw(f, v, res, stats);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlScene::OrderBatches(size_t opaqueEnd) {
  batches_.clear();
  for (size_t i = 0; i < items_.size();) {
    const Item& first = items_[i];
    size_t j = i + 1;
    // Transparent items and sectioned draws are never merged.
    if (i < opaqueEnd && first.rangeCount == 0) {
      while (j < opaqueEnd && items_[j].rangeCount == 0 && items_[j].variant == first.variant &&
             items_[j].doubleSided == first.doubleSided && items_[j].material == first.material &&
             items_[j].mesh == first.mesh && items_[j].slot == first.slot && items_[j].mirrored == first.mirrored) {
        ++j;
      }
    }
    batches_.push_back({i, j, first.distance});
    i = j;
  }
  // Opaque batches near to far within a shader variant (few program
  // switches, and the depth test rejects most hidden pixels before shading).
  const auto opaqueBatches = static_cast<std::ptrdiff_t>(
      std::find_if(batches_.begin(), batches_.end(), [&](const Batch& b) { return b.begin >= opaqueEnd; }) -
      batches_.begin());
  std::stable_sort(batches_.begin(), batches_.begin() + opaqueBatches, [&](const Batch& a, const Batch& b) {
    return std::tie(items_[a.begin].variant, a.distance) < std::tie(items_[b.begin].variant, b.distance);
  });
  ordered_.clear();
  for (Batch& b : batches_) {
    const size_t begin = ordered_.size();
    ordered_.insert(ordered_.end(), items_.begin() + static_cast<std::ptrdiff_t>(b.begin),
                    items_.begin() + static_cast<std::ptrdiff_t>(b.end));
    b.end = ordered_.size();
    b.begin = begin;
  }
  items_.swap(ordered_);
}

void GlScene::DrawItems(const FrameData& f, const CameraView& v, const GlResources& res, size_t begin, size_t end,
                        FrameStats& stats) {
  MeshProgram* program = nullptr;
  unsigned currentVariant = ~0u;
  uint32_t currentMaterial = 0;
  for (const Batch& b : batches_) {
    if (b.begin < begin || b.begin >= end) continue;
    const Item& first = items_[b.begin];
    const size_t i = b.begin, j = b.end;
    if (first.variant != currentVariant) {
      currentVariant = first.variant;
      program = Program(first.variant);
      currentMaterial = 0;
      if (program) {
        glUseProgram(program->id);
        SetPassUniforms(*program, f, v);
      }
    }
    if (!program) continue;
    const Material& m = *f.FindMaterial(MaterialId{first.material});
    if (first.material != currentMaterial) {
      currentMaterial = first.material;
      gl::SetColor(program->baseColor, m.baseColor);
      gl::SetFloat(program->vertexColorMix, m.vertexColors ? 1.0f : 0.0f);
      gl::SetRgb(program->emissive, m.emissive, m.emissiveIntensity);
      gl::SetFloat(program->twoSided, m.doubleSided ? 1.0f : 0.0f);
      const Fog& fog = f.environment.fog;
      if (program->fogColor >= 0) {
        glUniform4f(program->fogColor, fog.color.r, fog.color.g, fog.color.b,
                    fog.enabled && m.fog ? fog.color.a : 0.0f);
      }
      if (first.variant & kVariantTextured) glBindTexture(GL_TEXTURE_2D, res.FindTexture(m.texture.value));
    }
    SetFaceCulling(first.doubleSided, first.mirrored);
    const GlMesh* mesh = res.FindMesh(first.mesh);
    glBindVertexArray(mesh->vao);
    GlResources::BindInstanceMatrices(instanceVbo_, i * sizeof(Mat4));
    if (first.rangeCount > 0) {
      glMultiDrawElements(GL_TRIANGLES, rangeCounts_.data() + first.rangeFirst, mesh->indexType,
                          rangeOffsets_.data() + first.rangeFirst, static_cast<GLsizei>(first.rangeCount));
      int64_t sent = 0;
      for (uint32_t r = 0; r < first.rangeCount; ++r) sent += rangeCounts_[first.rangeFirst + r] / 3;
      stats.triangles += sent;
      stats.drawCalls += static_cast<int>(first.rangeCount);
      Sent(sent);
      continue;
    }
    const SubMesh& sub = mesh->slots[first.slot];
    const auto indices = static_cast<GLsizei>(warmUp_ ? std::min<uint32_t>(sub.indexCount, 3) : sub.indexCount);
    const auto instances = static_cast<GLsizei>(warmUp_ ? 1 : j - i);
    glDrawElementsInstanced(GL_TRIANGLES, indices, mesh->indexType, mesh->IndexOffset(sub.indexStart), instances);
    ++stats.drawCalls;
    const int64_t sent = static_cast<int64_t>(indices / 3) * instances;
    stats.triangles += sent;
    Sent(sent);
  }
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
}

void GlScene::DrawSky(const FrameData& f, const CameraView& v) {
  if (!sky_.id) return;
  const Sky& s = f.environment.sky;
  const SunLight& sun = f.environment.sun;
  // Rotation-only view: the sky sits at infinity.
  const Mat4 rotView = Mat4(glm::mat3(v.matrices.view));
  glUseProgram(sky_.id);
  gl::SetMat4(sky_.viewProj, v.matrices.projection * rotView);
  gl::SetRgb(sky_.horizon, s.horizon);
  gl::SetRgb(sky_.zenith, s.zenith);
  gl::SetVec3(sky_.sunDir, TowardsSun(sun));
  gl::SetRgb(sky_.sunColor, sun.color, sun.intensity);
  if (sky_.params >= 0) glUniform2f(sky_.params, std::max(s.curve, 0.01f), std::max(s.sunGlow, 0.0f));
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  // The ranges worked out when the camera cleared.
  glMultiDrawElements(GL_TRIANGLES, skyCounts_.data(), GL_UNSIGNED_SHORT, skyOffsets_.data(),
                      static_cast<GLsizei>(skyCounts_.size()));
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
}

}  // namespace kv::render
