// Frame submission: cameras, mesh and particle draws, UI commands; then
// per-camera culling and the shadow box before the backend draws.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_state.h"

namespace kv::render {

void Renderer::BeginFrame() {
  // EndFrame clears the frame as well; clearing again here discards anything submitted between the
  // two calls.
  state_->frame.Clear();
  state_->submitted = 0;
}

void Renderer::AddCamera(const Camera& camera) {
  CameraView view;
  // Only the camera itself is stored now. Its pixel rectangle, matrices and visible lists are
  // filled in by CullCameras at EndFrame, once the target size is settled.
  view.camera = camera;
  state_->frame.cameras.push_back(std::move(view));
}

namespace {

// Adds a mesh's draw, and one for each of its levels of detail, to `f`.
// False when the mesh is unknown or has no material.
bool AddMeshDraws(const std::unordered_map<uint32_t, MeshInfo>& meshes, FrameData& f, MeshId mesh,
                  const Mat4& transform, std::span<const MaterialId> materials, const DrawOptions& options) {
  auto it = meshes.find(mesh.value);
  if (it == meshes.end() || materials.empty()) return false;
  MeshDraw d;
  d.mesh = mesh;
  d.transform = transform;
  d.worldBounds = it->second.bounds.Transformed(transform);
  // A draw names its materials by position and count in one array shared by the frame, which stays
  // right when the array grows. With 5 slots already taken, two materials give first 5 and count
  // 2.
  d.firstMaterial = static_cast<uint32_t>(f.materialSlots.size());
  d.materialCount = static_cast<uint32_t>(materials.size());
  d.layer = options.layer;
  d.castShadows = options.castShadows;
  // A negative determinant means the transform mirrors the mesh, which reverses the winding of its
  // triangles: scale (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1 and is only a rotation.
  d.mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  d.sections = it->second.sections;
  f.materialSlots.insert(f.materialSlots.end(), materials.begin(), materials.end());
  auto ownMaterials = [&f](MeshDraw& draw, const MeshInfo& info) {
    if (info.materials.empty()) return;
    draw.firstMaterial = static_cast<uint32_t>(f.materialSlots.size());
    draw.materialCount = static_cast<uint32_t>(info.materials.size());
    f.materialSlots.insert(f.materialSlots.end(), info.materials.begin(), info.materials.end());
  };
  // The caller's range is remembered because a mesh's own materials replace it for that level
  // only. Each further level starts again from the caller's materials, not from those of the level
  // before.
  const uint32_t callerFirst = d.firstMaterial, callerCount = d.materialCount;
  ownMaterials(d, it->second);
  // Each level of detail is a draw of its own over its band of distances;
  // the camera's culling keeps the one in range.
  const Aabb lodBox = d.worldBounds;
  for (const MeshInfo* info = &it->second; info->lod;) {
    auto next = meshes.find(info->lod.value);
    // A link to a destroyed mesh ends the chain, and the level reached so far is pushed after the
    // loop.
    if (next == meshes.end()) break;
    // Switching by section needs sections on both sides of the link. Once a link switches as a
    // whole, `d.sections` is null, so the links after it do the same.
    const bool byCell = d.sections && next->second.sections;
    // Distances of 50 and 200 along a chain give the bands below 50, 50 to 200, and 200 outward.
    // If the second were 30, the max would make its band 50 to 50, which is empty, instead of
    // letting it run backwards.
    d.lodMax = std::max(info->lodDistance, d.lodMin);
    d.lodByCell = byCell;
    // Every level measures its distance to the first mesh's box, although each is culled by its
    // own bounds. Were the distances taken from different boxes, two neighbouring levels could
    // both show, or neither.
    d.lodBox = lodBox;
    f.meshes.push_back(d);
    d.mesh = info->lod;
    d.worldBounds = next->second.bounds.Transformed(transform);
    d.sections = byCell ? next->second.sections : nullptr;
    d.lodMin = d.lodMax;
    d.lodMax = std::numeric_limits<float>::infinity();
    d.castShadows = false;
    d.firstMaterial = callerFirst;
    d.materialCount = callerCount;
    ownMaterials(d, next->second);
    info = &next->second;
  }
  // Pushes the furthest level, or the mesh itself when it has no levels.
  f.meshes.push_back(d);
  return true;
}

}  // namespace

void Renderer::DrawMesh(MeshId mesh, const Mat4& transform, std::span<const MaterialId> materials,
                        const DrawOptions& options) {
  // Counts calls, not draws: a mesh with three levels adds one, and so does a call that
  // AddMeshDraws rejects.
  ++state_->submitted;
  AddMeshDraws(state_->meshes, state_->frame, mesh, transform, materials, options);
}

void Renderer::DrawMesh(MeshId mesh, const Mat4& transform, std::initializer_list<MaterialId> materials,
                        const DrawOptions& options) {
  // The list's array lives only until this call returns, which is enough because AddMeshDraws
  // copies the handles into the frame.
  DrawMesh(mesh, transform, std::span<const MaterialId>(materials.begin(), materials.size()), options);
}

void Renderer::DrawMesh(MeshId mesh, const Mat4& transform, MaterialId material, const DrawOptions& options) {
  DrawMesh(mesh, transform, std::span<const MaterialId>(&material, 1), options);
}

void Renderer::DrawParticles(const ParticleEmitter& emitter, uint32_t layer) {
  if (emitter.AliveCount() == 0) return;
  // The bounds are taken now but the emitter is kept by pointer. Moving it after this call would
  // leave culling with the old bounds.
  state_->frame.emitters.push_back(EmitterDraw{&emitter, emitter.Bounds(), layer});
}

void Renderer::DrawBlobShadow(const Vec3& groundPoint, float radius) {
  if (radius > 0.0f) state_->frame.blobs.push_back(Sphere{groundPoint, radius});
}

ShadowTechnique Renderer::ActiveShadowTechnique() const {
  const ShadowTechnique t = state_->environment.shadows.technique;
  if (t != ShadowTechnique::Auto) return t;
  // Only Auto asks the backend; a technique named in the settings is returned as it is, even on a
  // software rasterizer.
  return state_->backend->SoftwareRasterizer() ? ShadowTechnique::Blob : ShadowTechnique::Map;
}

void Renderer::DrawQuad(const UiQuad& quad) {
  UiCommand c;
  c.kind = UiCommand::Kind::Quad;
  c.quad = quad;
  state_->frame.ui.push_back(c);
}

void Renderer::DrawRect(const Rect& rect, const Color& color) {
  UiQuad q;
  q.rect = rect;
  q.tint = color;
  DrawQuad(q);
}

void Renderer::DrawImage(const Rect& rect, TextureId texture, const Color& tint) {
  UiQuad q;
  q.rect = rect;
  q.tint = tint;
  q.texture = texture;
  DrawQuad(q);
}

void Renderer::DrawPanel(const Rect& rect, const PanelStyle& style) {
  UiCommand c;
  c.kind = UiCommand::Kind::Panel;
  c.rect = rect;
  c.panel = style;
  state_->frame.ui.push_back(c);
}

void Renderer::DrawText(std::string_view utf8, const Rect& rect, const TextStyle& style) {
  if (utf8.empty()) return;
  UiCommand c;
  c.kind = UiCommand::Kind::Text;
  c.rect = rect;
  c.text = style;
  // Read before the text is added, so it is the index of the new entry: 0 for the first text of
  // the frame.
  c.textIndex = static_cast<uint32_t>(state_->frame.texts.size());
  state_->frame.texts.emplace_back(utf8);
  state_->frame.ui.push_back(c);
}

Vec2 Renderer::MeasureText(std::string_view utf8, float size, bool bold) const {
  return state_->fonts->Measure(utf8, size, bold);
}

namespace {

// Drops the cameras nothing of would show: one whose viewport a later
// camera covers whole and paints afresh (a sky or colour clear), such as the
// race camera under a full-screen intro camera. Their pixels would all be
// overwritten, so culling and drawing them is wasted.
void DropHiddenCameras(std::vector<CameraView>& cameras) {
  // Compares whole pixel rectangles, one pair at a time, so two half-width cameras that together
  // cover a third do not hide it. A top camera of 0,0 1280x720 covers one at 640,0 640x720, as
  // both right edges are at 1280.
  auto covers = [](const CameraView& top, const CameraView& under) {
    const bool repaints = top.camera.clear == ClearMode::Sky || top.camera.clear == ClearMode::Color;
    return repaints && top.width > 0 && top.height > 0 && top.x <= under.x && top.y <= under.y &&
           top.x + top.width >= under.x + under.width && top.y + top.height >= under.y + under.height;
  };
  size_t kept = 0;
  for (size_t i = 0; i < cameras.size(); ++i) {
    bool hidden = cameras[i].width == 0 || cameras[i].height == 0;
    // Only cameras later in the sorted order can paint over this one. They are still intact,
    // because the compaction below writes no further than `i`. A cover that is itself hidden still
    // counts, since whatever hides it covers this camera too.
    for (size_t j = i + 1; j < cameras.size() && !hidden; ++j) hidden = covers(cameras[j], cameras[i]);
    if (hidden) continue;
    if (kept != i) cameras[kept] = std::move(cameras[i]);
    ++kept;
  }
  cameras.erase(cameras.begin() + static_cast<std::ptrdiff_t>(kept), cameras.end());
}

// Sorts cameras, drops the hidden ones, builds their matrices and visible lists.
void CullCameras(FrameData& f, Size target) {
  // The stable sort keeps cameras of equal depth in the order they were added. It has to come
  // before DropHiddenCameras, which takes a later position to mean painted later.
  std::stable_sort(f.cameras.begin(), f.cameras.end(),
                   [](const CameraView& a, const CameraView& b) { return a.camera.depth < b.camera.depth; });
  for (CameraView& v : f.cameras) {
    const Rect& r = v.camera.viewport;
    const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    const float x1 = std::clamp(r.x + r.w, 0.0f, 1.0f), y1 = std::clamp(r.y + r.h, 0.0f, 1.0f);
    // Edges are rounded, and the size is the difference between them, so viewports that share an
    // edge meet exactly. At a target width of 1281 the left half spans 0 to 641 and the right half
    // 641 to 1281; rounding the widths instead could leave a gap or an overlap.
    v.x = static_cast<int>(std::lround(x0 * target.width));
    v.y = static_cast<int>(std::lround(y0 * target.height));
    v.width = std::max(0, static_cast<int>(std::lround(x1 * target.width)) - v.x);
    v.height = std::max(0, static_cast<int>(std::lround(y1 * target.height)) - v.y);
  }
  DropHiddenCameras(f.cameras);
  for (CameraView& v : f.cameras) {
    v.aspect = v.height > 0 ? static_cast<float>(v.width) / v.height : 1.0f;
    v.matrices = ComputeMatrices(v.camera, v.aspect);
    v.frustum = Frustum(v.matrices.viewProjection);
    v.visibleMeshes.clear();
    v.sectionSpans.clear();
    v.visibleSections.clear();
    v.visibleEmitters.clear();
    if (v.width == 0 || v.height == 0) continue;
    for (uint32_t i = 0; i < f.meshes.size(); ++i) {
      const MeshDraw& d = f.meshes[i];
      if (!(d.layer & v.camera.cullingMask) || !v.frustum.Intersects(d.worldBounds)) continue;
      const bool lod = d.lodMin > 0.0f || d.lodMax < std::numeric_limits<float>::infinity();
      if (lod && !d.lodByCell) {
        // Clamping the camera position to the box gives the box's nearest point, so the distance
        // is 0 inside it. The band is half open: at exactly 50, the level ending at 50 is skipped
        // and the one starting there is kept.
        const float distance = glm::length(glm::clamp(v.camera.position, d.lodBox.min, d.lodBox.max) - v.camera.position);
        if (distance < d.lodMin || distance >= d.lodMax) continue;
      }
      // All draws of a camera share one section list. `first` marks where this draw's part begins,
      // so the sorts below leave earlier draws alone.
      const auto first = static_cast<uint32_t>(v.visibleSections.size());
      if (d.sections) {
        const bool moved = d.transform != Mat4(1.0f);
        const bool byCell = lod && d.lodByCell;
        // The camera over the mesh's ground plane, for the squares' distances.
        const Vec3 local = moved && byCell ? Vec3(glm::inverse(d.transform) * Vec4(v.camera.position, 1.0f))
                                           : v.camera.position;
        for (uint32_t s = 0; s < d.sections->size(); ++s) {
          const MeshSection& sec = (*d.sections)[s];
          if (byCell) {
            const float sx = static_cast<float>(sec.cellX) * kSectionSize, sz = static_cast<float>(sec.cellZ) * kSectionSize;
            // Distance along x to the square, 0 when the camera is over it. In units of
            // kSectionSize, cell 2 spans 2 to 3: a camera at 0.5 is 1.5 away, and one at 5 is 2
            // away. Grid squares are measured, not the sections' own boxes, so the same cell in
            // two levels gets the same distance and switches at the same moment. Height plays no
            // part.
            const float dx = std::max({sx - local.x, 0.0f, local.x - sx - kSectionSize});
            const float dz = std::max({sz - local.z, 0.0f, local.z - sz - kSectionSize});
            const float distance = std::sqrt(dx * dx + dz * dz);
            if (distance < d.lodMin || distance >= d.lodMax) continue;
          }
          const Aabb box = moved ? sec.bounds.Transformed(d.transform) : sec.bounds;
          if (!v.frustum.Intersects(box)) continue;
          // This distance is for ordering only. It goes to the section's real box in world space,
          // unlike the one to the square above.
          const Vec3 nearest = glm::clamp(v.camera.position, box.min, box.max);
          v.visibleSections.push_back({s, glm::length(nearest - v.camera.position)});
        }
        if (v.visibleSections.size() == first) continue;  // every section is out of view
        std::sort(v.visibleSections.begin() + first, v.visibleSections.end(),
                  [](const VisibleSection& a, const VisibleSection& b) { return a.distance < b.distance; });
        // Past the near field the depth test gains little from the order:
        // there the sections go in buffer order, so neighbours join into one range.
        const auto farBegin = std::partition_point(v.visibleSections.begin() + first, v.visibleSections.end(),
                                                   [](const VisibleSection& s) { return s.distance < kSectionNearField; });
        std::sort(farBegin, v.visibleSections.end(),
                  [](const VisibleSection& a, const VisibleSection& b) { return a.section < b.section; });
      }
      // The two lists run in parallel, so one push must not happen without the other. A draw
      // without sections gets a count of 0.
      v.visibleMeshes.push_back(i);
      v.sectionSpans.push_back({first, static_cast<uint32_t>(v.visibleSections.size()) - first});
    }
    for (uint32_t i = 0; i < f.emitters.size(); ++i) {
      const EmitterDraw& e = f.emitters[i];
      if ((e.layer & v.camera.cullingMask) && v.frustum.Intersects(e.bounds)) v.visibleEmitters.push_back(i);
    }
  }
}

// One opaque material is enough to cast. Handles that no longer name a material are passed over,
// so a draw whose materials are all gone or transparent casts nothing.
bool CastsAnything(const FrameData& f, const MeshDraw& d) {
  if (!d.castShadows) return false;
  for (uint32_t s = 0; s < d.materialCount; ++s) {
    const Material* m = f.FindMaterial(f.materialSlots[d.firstMaterial + s]);
    if (m && !m->transparent) return true;
  }
  return false;
}

// Must run after CullCameras: following a camera relies on the sorted order and the pixel widths
// set there, and hidden cameras must already be gone.
void PlaceShadow(FrameData& f, ShadowTechnique technique) {
  const ShadowSettings& s = f.environment.shadows;
  const SunLight& sun = f.environment.sun;
  if (!s.enabled || s.strength <= 0.0f) return;
  if (technique == ShadowTechnique::Blob) {
    f.blobsActive = !f.blobs.empty();
    return;
  }
  if (sun.intensity <= 0.0f) return;
  Vec3 focus = s.focus;
  if (s.followCamera) {
    const CameraView* lead = nullptr;
    // The first match in depth order leads, so when several cameras ask for the shadow focus the
    // lowest depth wins.
    for (const CameraView& v : f.cameras) {
      if (v.camera.shadowFocus && v.width > 0) {
        lead = &v;
        break;
      }
    }
    if (!lead) return;  // nothing to follow: no camera sees shadows
    const Vec3 forward = lead->camera.rotation * math::kForward;
    // Moves the box ahead of the camera, so that less of it is spent behind the view. A lead of
    // 0.5 with a half extent of 40 puts the focus 20 units in front.
    focus = lead->camera.position + forward * (s.lead * s.halfExtent);
  }
  const int mapSize = std::clamp(s.mapSize, 64, 4096);
  f.shadow.active = true;
  f.shadow.viewProjection = ShadowViewProjection(sun.direction, focus, s.halfExtent, s.depthRange, mapSize);
  // The width of one shadow texel in world units: a half extent of 40 on a 2048 map gives 80 /
  // 2048, about 0.039. It uses the clamped map size, as the projection does.
  f.shadow.texelWorld = 2.0f * s.halfExtent / static_cast<float>(mapSize);
  const Frustum box(f.shadow.viewProjection);
  for (uint32_t i = 0; i < f.meshes.size(); ++i) {
    const MeshDraw& d = f.meshes[i];
    // Casters are tested against the shadow box and not the cameras, since an object out of view
    // can still throw its shadow into it. Further levels of detail are left out, or one object
    // would cast several times.
    if (d.lodMin <= 0.0f && CastsAnything(f, d) && box.Intersects(d.worldBounds)) f.shadow.casters.push_back(i);
  }
}

}  // namespace

bool Renderer::EndFrame() {
  State& s = *state_;
  FrameData& f = s.frame;
  // The environment goes in first because PlaceShadow reads the sun and shadow settings from the
  // frame.
  f.environment = s.environment;
  CullCameras(f, s.backend->RenderSize());
  PlaceShadow(f, ActiveShadowTechnique());

  FrameStats stats;
  stats.meshesSubmitted = s.submitted;
  stats.cameras = static_cast<int>(f.cameras.size());
  for (const CameraView& v : f.cameras) {
    // Summed over cameras, so a mesh or emitter seen by two of them counts twice.
    stats.meshesVisible += static_cast<int>(v.visibleMeshes.size());
    for (uint32_t e : v.visibleEmitters) stats.particles += f.emitters[e].emitter->AliveCount();
  }
  stats.shadowCasters = static_cast<int>(f.shadow.casters.size());
  stats.uiQuads = static_cast<int>(f.ui.size());

  const bool ok = s.backend->RenderFrame(f, *s.fonts, stats);
  s.stats = stats;
  // Stays true once any frame has succeeded, so a later failure does not make Capture refuse.
  s.hasFrame = s.hasFrame || ok;
  // Runs whether or not rendering succeeded, and drops the emitter pointers, so callers may free
  // their emitters once EndFrame returns.
  f.Clear();
  s.submitted = 0;
  return ok;
}

const FrameStats& Renderer::Stats() const { return state_->stats; }

void Renderer::KeepFrame() { state_->backend->KeepNextFrame(); }

bool Renderer::Capture(Image& out) const {
  if (!state_->hasFrame) return false;
  return state_->backend->Capture(out);
}

void Renderer::WarmUpMesh(MeshId mesh, std::span<const MaterialId> materials) {
  State& s = *state_;
  if (s.settings.backend == Backend::Null || materials.empty()) return;
  // The key is the mesh followed by its materials in order: mesh 7 with 3 and 5 gives 7, 3, 5,
  // which differs from 7, 5, 3. It is stored only when the draws were queued, so a mesh unknown
  // now can be asked for again later.
  std::vector<uint32_t> key{mesh.value};
  for (MaterialId m : materials) key.push_back(m.value);
  if (std::find(s.warmKeys.begin(), s.warmKeys.end(), key) != s.warmKeys.end()) return;
  if (AddMeshDraws(s.meshes, s.warm, mesh, Mat4(1.0f), materials, DrawOptions{})) s.warmKeys.push_back(std::move(key));
}

void Renderer::WarmUpParticles(const EmitterSettings& settings) {
  State& s = *state_;
  if (s.settings.backend == Backend::Null) return;
  // Emitters differ to the device only by how they blend and what they show.
  for (const auto& e : s.warmEmitters) {
    const EmitterSettings& o = e->Settings();
    if (o.blend == settings.blend && o.shape == settings.shape && o.texture == settings.texture) return;
  }
  // The queue owns this emitter, as the caller passes settings only. One particle is enough to
  // bring about the draw.
  auto emitter = std::make_unique<ParticleEmitter>(settings);
  emitter->SetPose(Vec3(0.0f), Quat(1, 0, 0, 0));
  emitter->Burst(1);
  s.warmEmitters.push_back(std::move(emitter));
}

bool Renderer::WarmUp() {
  State& s = *state_;
  FrameData& f = s.warm;
  // With nothing queued the result is true and the backend is not called.
  bool ok = true;
  if (!f.meshes.empty() || !s.warmEmitters.empty()) {
    f.environment = s.environment;
    f.materials = &s.materials;
    // One camera over the target's corner pixel, looking at the origin,
    // where the emitters and a blob shadow are; every mesh counts as seen.
    CameraView v;
    v.camera.position = Vec3(0, 0, -5);
    v.width = v.height = 1;
    v.matrices = ComputeMatrices(v.camera, v.aspect);
    v.frustum = Frustum(v.matrices.viewProjection);
    for (uint32_t i = 0; i < f.meshes.size(); ++i) {
      v.visibleMeshes.push_back(i);
      // Keeps the spans in step with visibleMeshes, as in CullCameras; no sections are listed
      // here, even for a sectioned mesh.
      v.sectionSpans.push_back({0, 0});
    }
    for (const auto& e : s.warmEmitters) {
      if (e->AliveCount() == 0) continue;
      v.visibleEmitters.push_back(static_cast<uint32_t>(f.emitters.size()));
      f.emitters.push_back(EmitterDraw{e.get(), e->Bounds(), 1});
    }
    f.cameras.push_back(std::move(v));
    if (ActiveShadowTechnique() == ShadowTechnique::Blob && f.environment.shadows.enabled) {
      f.blobs.push_back(Sphere{Vec3(0.0f), 1.0f});
      f.blobsActive = true;
    }
    FrameStats stats;
    ok = s.backend->WarmUp(f, stats);
  }
  // The frame holds raw pointers to the warm-up emitters, so it is cleared before they are freed.
  // The queue is emptied on failure too; trying again means queueing again.
  f.Clear();
  s.warmKeys.clear();
  s.warmEmitters.clear();
  return ok;
}

}  // namespace kv::render
