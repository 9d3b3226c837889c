/*
 * Connects scene components to the renderer: cameras become render::Camera values and frustum
 * tests, mesh renderers turn names into ids, and particle effects drive an emitter. Costly work is
 * put off or kept: MeshRenderer looks its names up on first use and again after SetMesh or
 * SetMaterial clears resolved_, while Camera::Sees rebuilds its frustum only when pose, lens or
 * aspect differ. ParticleEffect creates its emitter in Awake; until then Play, Stop and Step do
 * nothing.
 */
#include "platform/graphics/components.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"

namespace kv {

// ---------------------------------------------------------------- Camera

void Camera::Reflect(Fields<Camera>& f) {
  f.Add("fieldOfView", &Camera::fieldOfView).Range(1, 179)
      .Add("nearClip", &Camera::nearClip).Range(0.001, 100000)
      .Add("farClip", &Camera::farClip).Range(0.01, 1000000)
      .Add("viewport", &Camera::viewport)
      .Add("depth", &Camera::depth).Range(-100, 100)
      .Add("clear", &Camera::clear).Range(0, 3)
      .Add("background", &Camera::background)
      .Add("cullingMask", &Camera::cullingMask);
}

// A tagged camera ends the search at once, while the first untagged one is held as a fallback.
// Null when no camera is enabled, so callers must check.
Camera* Camera::main(World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

render::Camera Camera::ToRender() const {
  render::Camera c;
  c.position = transform().position();
  c.rotation = transform().rotation();
  c.fieldOfView = fieldOfView;
  c.nearClip = nearClip;
  c.farClip = farClip;
  c.viewport = render::Rect{viewport.x, viewport.y, viewport.z, viewport.w};
  c.depth = depth;
  // Clamped here as well because code can set the public field to a value outside the enum.
  c.clear = static_cast<render::ClearMode>(std::clamp(clear, 0, 3));
  c.background = background;
  // The default of -1 becomes 0xFFFFFFFF, every layer bit set.
  c.cullingMask = static_cast<uint32_t>(cullingMask);
  return c;
}

// Tests the box against a cached frustum in two stages: an unchanged transform stamp skips reading
// the pose, otherwise pose, lens and aspect are compared by value. It writes view_ despite being
// const, so one camera must not be tested from two threads at once.
bool Camera::Sees(const render::Aabb& box, render::Size size) const {
  const uint64_t stamp = transform().worldStamp();
  if (view_ && view_->stamp == stamp && view_->fieldOfView == fieldOfView && view_->nearClip == nearClip &&
      view_->farClip == farClip) {
    // Not moved since the last test: only the lens and the aspect are asked again.
    render::Camera lens;
    lens.viewport = render::Rect{viewport.x, viewport.y, viewport.z, viewport.w};
    // The viewport and target size are not cached themselves; a change in them counts only through
    // the aspect.
    if (view_->aspect == render::ViewportAspect(lens, size)) return view_->frustum.Intersects(box);
  }
  const render::Camera c = ToRender();
  const float aspect = render::ViewportAspect(c, size);
  // The frustum depends on nothing else (render::IsVisible builds the same one).
  const bool same = view_ && view_->position == c.position && view_->rotation == c.rotation &&
                    view_->fieldOfView == c.fieldOfView && view_->nearClip == c.nearClip &&
                    view_->farClip == c.farClip && view_->aspect == aspect;
  // The stamp is left out of this list and set just below. That also covers a kept frustum whose
  // stamp changed but whose pose did not, so the next call can take the short path.
  if (!same) view_ = View{c.position, c.rotation, c.fieldOfView, c.nearClip, c.farClip, aspect,
                          render::Frustum::FromCamera(c, aspect)};
  view_->stamp = stamp;
  return view_->frustum.Intersects(box);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p, render::Size size) const {
  const render::Camera c = ToRender();
  const render::CameraMatrices m = render::ComputeMatrices(c, render::ViewportAspect(c, size));
  const Vec3 v = render::WorldToViewport(m, p);
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  // Maps the point from the camera's viewport to the whole target. With viewport (0.5, 0, 0.5, 1)
  // on 800 x 600, the view's centre (0.5, 0.5) lands at x = (0.5 + 0.25) * 800 = 600, y = 300.
  return {(c.viewport.x + v.x * c.viewport.w) * w, (c.viewport.y + v.y * c.viewport.h) * h, v.z};
}

KV_REGISTER_COMPONENT(Camera)

// ---------------------------------------------------------------- MeshRenderer

void MeshRenderer::Reflect(Fields<MeshRenderer>& f) {
  f.Add("mesh", &MeshRenderer::mesh)
      .Add("materials", &MeshRenderer::materials)
      .Add("color", &MeshRenderer::color)
      .Add("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::Resolve() {
  if (resolved_) return;
  graphics_ = world().service<Graphics>();
  // resolved_ stays false here, so the lookup is tried again once the service exists.
  if (!graphics_) return;
  resolved_ = true;
  // An id that is already set wins over the name, so changing mesh after the first lookup has no
  // effect here. SetMesh with an empty id makes the name count again.
  if (!meshId_) meshId_ = graphics_->Mesh(mesh);
  materialIds_.clear();
  if (materials.empty()) {
    render::Material m;
    m.baseColor = color;
    // The colour itself is the key, so renderers with equal colours share one material, registered
    // by the first of them.
    const std::string key = "#inline " + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
                            std::to_string(color.b) + "," + std::to_string(color.a);
    render::MaterialId id = graphics_->Material(key);
    materialIds_.push_back(id ? id : graphics_->RegisterMaterial(key, m));
  } else {
    for (const std::string& n : materials) materialIds_.push_back(graphics_->Material(n));
  }
}

void MeshRenderer::SetMaterial(int slot, const std::string& name) {
  if (slot < 0) return;
  if (materials.empty()) materials.push_back(name);
  // Gaps are filled with the last name: {"body"} with slot 2 set to "burnt" becomes {"body",
  // "body", "burnt"}. On an empty list the new name fills the lower slots too.
  if (static_cast<size_t>(slot) >= materials.size()) materials.resize(static_cast<size_t>(slot) + 1, materials.back());
  materials[static_cast<size_t>(slot)] = name;
  resolved_ = false;
}

// Being const, it cannot call Resolve. Until the mesh is known it answers with the number of
// names, at least 1 because an empty list still yields one colour material.
int MeshRenderer::slotCount() const {
  if (!graphics_ || !meshId_) return static_cast<int>(std::max<size_t>(1, materials.size()));
  return graphics_->renderer().MeshSlotCount(meshId_);
}

void MeshRenderer::SetMesh(render::MeshId id) {
  meshId_ = id;
  resolved_ = false;
}

render::MeshId MeshRenderer::meshId() {
  Resolve();
  return meshId_;
}

const std::vector<render::MaterialId>& MeshRenderer::materialIds() {
  Resolve();
  return materialIds_;
}

render::Aabb MeshRenderer::WorldBounds() {
  Resolve();
  if (!graphics_ || !meshId_) {
    // Without a mesh, a unit cube centred on the object stands in, so callers still get a usable
    // box.
    const Vec3 p = transform().position();
    return render::Aabb{p - Vec3(0.5f), p + Vec3(0.5f)};
  }
  return graphics_->renderer().MeshBounds(meshId_).Transformed(transform().localToWorldMatrix());
}

bool MeshRenderer::isVisible() {
  if (!isActiveAndEnabled()) return false;
  // Needed before the test below, which reads graphics_ before WorldBounds gets a chance to
  // resolve it.
  Resolve();
  return graphics_ && graphics_->SeenByAnyCamera(world(), WorldBounds());
}

KV_REGISTER_COMPONENT(MeshRenderer)

// ---------------------------------------------------------------- Light, RenderSettings

void Light::Reflect(Fields<Light>& f) {
  f.Add("color", &Light::color).Add("intensity", &Light::intensity).Range(0, 100).Add("shadows", &Light::shadows);
}
KV_REGISTER_COMPONENT(Light)

void RenderSettings::Reflect(Fields<RenderSettings>& f) {
  f.Add("skyZenith", &RenderSettings::skyZenith)
      .Add("skyHorizon", &RenderSettings::skyHorizon)
      .Add("ambientSky", &RenderSettings::ambientSky)
      .Add("ambientGround", &RenderSettings::ambientGround)
      .Add("ambientIntensity", &RenderSettings::ambientIntensity)
      .Add("fog", &RenderSettings::fog)
      .Add("fogColor", &RenderSettings::fogColor)
      .Add("fogStart", &RenderSettings::fogStart).Range(0, 1000000)
      .Add("fogEnd", &RenderSettings::fogEnd).Range(0, 1000000)
      .Add("shadowDistance", &RenderSettings::shadowDistance).Range(1, 10000);
}
KV_REGISTER_COMPONENT(RenderSettings)

// ---------------------------------------------------------------- ParticleEffect

void BlobShadow::Reflect(Fields<BlobShadow>& f) {
  f.Add("radius", &BlobShadow::radius).Add("height", &BlobShadow::height);
}

KV_REGISTER_COMPONENT(BlobShadow)

void ParticleEffect::Reflect(Fields<ParticleEffect>& f) {
  f.Add("preset", &ParticleEffect::preset)
      .Add("playOnAwake", &ParticleEffect::playOnAwake)
      .Add("burst", &ParticleEffect::burst).Range(0, 10000)
      .Add("duration", &ParticleEffect::duration)
      .Add("destroyWhenDone", &ParticleEffect::destroyWhenDone)
      .Add("rateScale", &ParticleEffect::rateScale);
}

void ParticleEffect::Awake() {
  render::EmitterSettings s = ParticlePreset(preset);
  // rateScale is applied once to this copy of the preset; later changes do not reach the emitter.
  s.rate *= rateScale;
  // The multiplication spreads neighbouring ids over 32 bits, so effects sharing a preset get
  // different seeds: id 2 gives 1013904227. The final OR keeps the seed from being zero.
  s.seed = static_cast<uint32_t>(gameObject().id() * 2654435761u) | 1u;
  emitter_ = std::make_unique<render::ParticleEmitter>(s);
  // The pose must be set before Play, or a burst would spawn away from the object.
  emitter_->SetPose(transform().position(), transform().rotation());
  emitter_->SetEmitting(false);
  if (playOnAwake) Play();
}

void ParticleEffect::Play() {
  if (!emitter_) return;
  playedFor_ = 0;
  // A preset with zero rate is burst-only and is not marked as emitting. Play also restarts the
  // duration clock, so an effect can be played again.
  emitter_->SetEmitting(emitter_->Settings().rate > 0);
  if (burst > 0) emitter_->Burst(burst);
}

// Ends emission only; later Steps keep updating the particles already alive.
void ParticleEffect::Stop() {
  if (emitter_) emitter_->SetEmitting(false);
}

void ParticleEffect::Step(float dt, bool placed) {
  if (!emitter_) return;
  // Set before Update, so particles born in this step start from the object's current pose.
  if (placed) emitter_->SetPose(transform().position(), transform().rotation());
  emitter_->Update(dt);
  playedFor_ += dt;
  // Checked after the update: with duration 1.5 and steps of 0.5, the third step still emits and
  // then switches emission off. A duration of 0 never triggers this.
  if (duration > 0 && playedFor_ >= duration) emitter_->SetEmitting(false);
  if (destroyWhenDone && !emitter_->Emitting() && emitter_->AliveCount() == 0 && playedFor_ > 0)
    world().Destroy(&gameObject());
}

KV_REGISTER_COMPONENT(ParticleEffect)

}  // namespace kv
