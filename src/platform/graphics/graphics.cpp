/*
 * Turns names into renderer ids for meshes, textures and materials, and walks the world's
 * components each frame to step particles, send visibility callbacks, draw and take screenshots.
 * Resource lookups go through name maps that are filled on demand, so the first lookup of a name
 * may build, paint or load something and later ones are plain finds. Visibility carries state from
 * frame to frame to report changes only, while Render gathers its draws anew from the world.
 * Cached component lists are tied to the world's version and are rebuilt when it differs.
 */
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/content/json_file.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/render/image_io.h"

namespace kv {

Graphics::Graphics(std::unique_ptr<render::Renderer> renderer, std::string contentRoot)
    : renderer_(std::move(renderer)), contentRoot_(std::move(contentRoot)) {
  // The other methods use renderer_ without a null check, so a missing one is replaced here by the
  // null backend.
  if (!renderer_) {
    render::DeviceSettings s;
    s.backend = render::Backend::Null;
    renderer_ = render::Renderer::Create(s);
  }
}

Graphics::~Graphics() = default;

// ---------------------------------------------------------------- resources

render::MeshId Graphics::Mesh(std::string_view name) {
  // Registered meshes come first, so a mesh registered as "box" hides the primitive. A name that
  // failed before is found here too and returns its invalid id.
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
  namespace prim = render::primitives;
  render::MeshData d, far;  // far: the round ones cut coarser, for the distance
  if (name == "box") d = prim::Box({1, 1, 1});
  else if (name == "sphere") d = prim::Sphere(0.5f, 14, 10), far = prim::Sphere(0.5f, 8, 5);
  else if (name == "cylinder") d = prim::Cylinder(0.5f, 1.0f, 14), far = prim::Cylinder(0.5f, 1.0f, 7);
  else if (name == "capsule") d = prim::Capsule(0.5f, 2.0f, 12, 4), far = prim::Capsule(0.5f, 2.0f, 7, 2);
  else if (name == "cone") d = prim::Cone(0.5f, 1.0f, 12), far = prim::Cone(0.5f, 1.0f, 7);
  else if (name == "plane") d = prim::Plane(10, 10, 1);
  else if (name == "quad") d = prim::Quad(1, 1);
  else {
    Log("no mesh named '" + std::string(name) + "'");
    // Remembering the invalid id keeps the message to one per name. RegisterMesh takes an invalid
    // entry as not yet made, so the name can still be registered later.
    meshes_.emplace(std::string(name), render::MeshId{});
    return {};
  }
  const render::MeshId id = RegisterMesh(std::string(name), d);
  // Parts of a figure (a rider's limbs, a wheel) are a few pixels across from
  // this far on: the coarser cut shows no difference.
  constexpr float kPrimitiveFarFrom = 25.0f;
  // Box, plane and quad leave far empty and get no second level. For "sphere" the 14 by 10 cut is
  // stored as "sphere" and the 8 by 5 cut as "sphere/far", which takes over from 25 units on.
  if (id && !far.indices.empty()) renderer_->SetMeshLod(id, RegisterMesh(std::string(name) + "/far", far), kPrimitiveFarFrom);
  return id;
}

// A name that already has a valid mesh is updated in place and keeps its id, so holders of that id
// need not look it up again.
render::MeshId Graphics::RegisterMesh(const std::string& name, const render::MeshData& data) {
  auto it = meshes_.find(name);
  if (it != meshes_.end() && it->second) {
    renderer_->UpdateMesh(it->second, data);
    return it->second;
  }
  render::MeshId id = renderer_->CreateMesh(data);
  meshes_[name] = id;
  return id;
}

// Looks in three places in order: textures already resolved, paint functions still waiting, then a
// PNG under the content root. Whatever comes out is stored in textures_, so painting or loading is
// tried once per registration.
render::TextureId Graphics::Texture(std::string_view name) {
  if (name.empty()) return {};
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  render::TextureId id;
  if (auto p = painted_.find(name); p != painted_.end()) {
    // The function and settings are moved out first because erasing the entry destroys what it
    // holds, and paint() runs after that.
    const auto [paint, settings] = std::move(p->second);
    painted_.erase(p);
    id = renderer_->CreateTexture(paint(), settings);
  } else {
    const std::string path = contentRoot_ + "/textures/" + std::string(name) + ".png";
    if (std::filesystem::exists(path)) id = renderer_->LoadTexture(path);
    else Log("no texture named '" + std::string(name) + "'");
  }
  // An invalid id is stored as well, so a missing file is neither searched for nor logged again.
  // Only registering a texture of that name clears the entry.
  textures_.emplace(std::string(name), id);
  return id;
}

void Graphics::RegisterTexture(const std::string& name, render::Image image, const render::TextureSettings& settings) {
  // A std::function has to be copyable, and sharing the image lets it be copied without copying
  // pixels. The call moves the image out and leaves it empty, which works because Texture erases
  // the entry and calls the function a single time.
  auto held = std::make_shared<render::Image>(std::move(image));
  RegisterTexture(name, [held] { return std::move(*held); }, settings);
}

void Graphics::RegisterTexture(const std::string& name, std::function<render::Image()> paint,
                               const render::TextureSettings& settings) {
  // The resolved entry must go, since Texture looks there first and would never reach the new
  // paint function. The old GPU texture is destroyed with it, so ids handed out earlier must not
  // be used any more; look the name up again.
  if (auto it = textures_.find(name); it != textures_.end()) {
    if (it->second) renderer_->DestroyTexture(it->second);
    textures_.erase(it);
  }
  painted_[name] = {std::move(paint), settings};
}

// Changes an existing material in place and returns the same id, so whatever already draws with
// that id takes on the new values.
render::MaterialId Graphics::RegisterMaterial(const std::string& name, const render::Material& m) {
  if (auto it = materials_.find(name); it != materials_.end() && it->second) {
    renderer_->SetMaterial(it->second, m);
    return it->second;
  }
  render::MaterialId id = renderer_->CreateMaterial(m);
  materials_[name] = id;
  return id;
}

render::MaterialId Graphics::Material(std::string_view name) {
  if (!libraryLoaded_) LoadMaterialLibrary();
  if (auto it = materials_.find(name); it != materials_.end()) return it->second;
  // Names that start with "#inline" miss silently. Unlike meshes and textures, a miss is not
  // stored, so the message comes at each failed lookup.
  if (name.rfind("#inline", 0) != 0) Log("no material named '" + std::string(name) + "'");
  return {};
}

namespace {
// Accepts "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers; alpha is 1 when left out.
// On false, out is untouched, because it is written only after the whole value has passed.
bool ParseColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned v = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      const char c = s[i];
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    // Six digits get an opaque alpha byte: "#FF8000" reads as 0xFF8000 and becomes 0xFF8000FF,
    // which gives 1, about 0.5, 0 and 1.
    if (s.size() == 7) v = (v << 8) | 0xFF;
    out = Color{((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f};
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      // The range check is negated as a whole so that a NaN fails it too. Up to 16 is allowed, so
      // an array can give colours brighter than 1, which the hex form cannot.
      if (!j[i].is_number() || !(j[i].get<double>() >= 0 && j[i].get<double>() <= 16)) return false;
      c[i] = j[i].get<float>();
    }
    out = Color{c[0], c[1], c[2], c[3]};
    return true;
  }
  return false;
}
}  // namespace

namespace {
// Registers each material as soon as its fields are read. The first error ends the reading, and
// materials registered before it stay.
bool ReadMaterials(Graphics& g, const std::string& file, const nlohmann::json& j,
                   const std::function<bool(const std::string&)>& fail) {
  if (!j.is_object() || !j.contains("materials") || !j["materials"].is_object())
    return fail(file + ": expected an object with a map \"materials\"");
  for (auto& [name, mj] : j["materials"].items()) {
    const std::string where = file + ": material '" + name + "'";
    if (!mj.is_object()) return fail(where + ": must be an object");
    render::Material m;
    for (auto& item : mj.items()) {
      const std::string& key = item.key();
      const nlohmann::json& v = item.value();
      const std::string at = where + ": field '" + key + "'";
      auto flag = [&](bool& out) {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
      };
      bool ok = true;
      // The type is tested before get, which throws on a mismatch. Where a value is assigned
      // inside the condition, the comma makes the result true whatever was assigned, so an
      // intensity of 0 or a texture that was not found is no error. A number out of range is
      // reported as a wrong type too, for instance an emissiveIntensity of 101.
      if (key == "color") ok = ParseColor(v, m.baseColor);
      else if (key == "emissive") ok = ParseColor(v, m.emissive);
      else if (key == "emissiveIntensity")
        ok = v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 100 && (m.emissiveIntensity = v.get<float>(), true);
      else if (key == "texture") ok = v.is_string() && (m.texture = g.Texture(v.get<std::string>()), true);
      else if (key == "lit") ok = flag(m.lit);
      else if (key == "vertexColors") ok = flag(m.vertexColors);
      else if (key == "transparent") ok = flag(m.transparent);
      else if (key == "doubleSided") ok = flag(m.doubleSided);
      else if (key == "fog") ok = flag(m.fog);
      else if (key == "receiveShadows") ok = flag(m.receiveShadows);
      else return fail(at + ": unknown field");
      if (!ok) return fail(at + ": wrong type");
    }
    g.RegisterMaterial(name, m);
  }
  return true;
}
}  // namespace

bool Graphics::LoadMaterialLibrary(std::string* error) {
  // Set before anything can fail, so a broken file is reported once and Material does not read it
  // again at each lookup. A direct call still reads the file anew.
  libraryLoaded_ = true;
  const std::string file = contentRoot_ + "/materials.json";
  auto fail = [&](const std::string& msg) {
    Log(msg);
    if (error) *error = msg;
    return false;
  };
  if (contentRoot_.empty() || !std::filesystem::exists(file)) return true;  // no library: only registered ones
  std::string text, readError;
  nlohmann::json j;
  if (!ReadContentFile(file, text, readError) || !ParseContentJson(text, file, j, readError)) return fail(readError);
  // An exception from the JSON library, or from a texture painted while its material is read,
  // becomes an ordinary failure with a message.
  try {
    return ReadMaterials(*this, file, j, fail);
  } catch (const std::exception& e) {
    return fail(ContentExceptionText(file, e));
  }
}


// ---------------------------------------------------------------- frame

void Graphics::RequestScreenshot(std::string path, double gameSeconds) {
  // There is room for one request: a new one replaces a pending one, and both result flags start
  // over for it.
  shot_ = Shot{std::move(path), gameSeconds};
  screenshotTaken_ = screenshotFailed_ = false;
}

void Graphics::AfterLateUpdate(World& world) {
  const float dt = static_cast<float>(world.time().deltaTime);
  // Nothing ever draws the particles of the null renderer: they age, spawn
  // and die as ever (an effect may end its object), but where is not kept.
  const bool placed = renderer_->GetBackend() != render::Backend::Null;
  world.FindObjectsOfType(effects_);
  for (ParticleEffect* p : effects_)
    if (p->enabled()) p->Step(dt, placed);
}

namespace {
// With no cameras in the list the answer is false, so in a world without an enabled camera every
// listening object counts as unseen.
bool SeenBy(const std::vector<Camera*>& cams, const render::Aabb& box, render::Size size) {
  for (Camera* c : cams)
    if (c->Sees(box, size)) return true;
  return false;
}
}  // namespace

const std::vector<Camera*>& Graphics::Cameras(World& world) {
  // The world's address is compared as well, since two worlds may have the same version number.
  if (camerasWorld_ != &world || camerasVersion_ != world.version()) {
    cameras_ = world.FindObjectsOfType<Camera>();
    camerasWorld_ = &world;
    camerasVersion_ = world.version();
  }
  return cameras_;
}

bool Graphics::AnyCamera(World& world) {
  for (Camera* c : Cameras(world))
    if (c->enabled()) return true;
  return false;
}

bool Graphics::SeenByAnyCamera(World& world, const render::Aabb& box) {
  const render::Size size = screenSize();
  for (Camera* c : Cameras(world))
    if (c->enabled() && c->Sees(box, size)) return true;
  return false;
}

void Graphics::Visibility(World& world) {
  enabledCameras_.clear();
  for (Camera* c : Cameras(world))
    if (c->enabled()) enabledCameras_.push_back(c);
  const render::Size size = screenSize();
  gone_.clear();
  // Only objects with a component that listens are worth the bounds test;
  // which those are changes only when objects or components do.
  if (listeningVersion_ != world.version()) {
    // The last states are kept by pointer so that rebuilding the list sends no repeated callbacks.
    // Some of these renderers may be destroyed by now, so the pointers serve as keys and are never
    // followed.
    std::unordered_map<const MeshRenderer*, int8_t> before;
    before.reserve(listening_.size());
    for (size_t i = 0; i < listening_.size(); ++i) before.emplace(listening_[i], seen_[i]);
    listening_.clear();
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
      bool listens = false;
      for (auto& c : r->gameObject().components()) listens = listens || (c->type().phases & kPhaseVisibility);
      if (listens) listening_.push_back(r);
    }
    // -1 counts as not seen below: a new listener in view gets a visible callback, and one out of
    // view gets none.
    seen_.assign(listening_.size(), -1);
    for (size_t i = 0; i < listening_.size(); ++i)
      if (auto it = before.find(listening_[i]); it != before.end()) {
        seen_[i] = it->second;
        // Found entries are taken out so that what remains in before is exactly the renderers that
        // stopped listening.
        before.erase(it);
      }
    for (const auto& [r, was] : before)
      if (was == 1) gone_.push_back(r);  // no longer listening (inactive, destroyed, or its listener gone)
    listeningVersion_ = world.version();
  }
  for (size_t i = 0; i < listening_.size(); ++i) {
    MeshRenderer* r = listening_[i];
    if (!r->enabled()) {
      // Only a renderer last reported visible is owed an unseen callback. Setting -1 afterwards
      // keeps the next frames from sending it again.
      if (seen_[i] == 1) gone_.push_back(r);
      seen_[i] = -1;
      continue;
    }
    const bool visible = SeenBy(enabledCameras_, r->WorldBounds(), size);
    // Callbacks go out on a change only: from -1 or 0 to visible sends true, from 1 to not visible
    // sends false, and from -1 to not visible sends nothing.
    const bool was = seen_[i] == 1;
    seen_[i] = visible ? 1 : 0;
    if (visible != was) world.DispatchVisibility(r->gameObject(), visible);
  }
  // Renderers that went away (disabled or deactivated) count as unseen, in
  // the order of the world's renderers; a destroyed one is simply forgotten.
  if (gone_.empty()) return;
  // gone_ may hold pointers to destroyed renderers, so it is matched against the world's own list,
  // inactive ones included, and only a renderer found there is used.
  for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>(true))
    if (std::find(gone_.begin(), gone_.end(), r) != gone_.end()) world.DispatchVisibility(r->gameObject(), false);
}

// Starts from the renderer's own environment, so whatever no component sets keeps its value there.
// One RenderSettings and one Light are consulted, even if the world has more.
render::Environment Graphics::SceneEnvironment(World& world) const {
  render::Environment env = renderer_->GetEnvironment();
  if (RenderSettings* rs = world.FindObjectOfType<RenderSettings>()) {
    env.sky.zenith = rs->skyZenith;
    env.sky.horizon = rs->skyHorizon;
    env.ambient.sky = rs->ambientSky;
    env.ambient.ground = rs->ambientGround;
    env.ambient.intensity = rs->ambientIntensity;
    env.fog.enabled = rs->fog;
    env.fog.color = rs->fogColor;
    env.fog.start = rs->fogStart;
    env.fog.end = rs->fogEnd;
    env.shadows.halfExtent = rs->shadowDistance;
  }
  if (Light* sun = world.FindObjectOfType<Light>()) {
    env.sun.direction = sun->transform().forward();
    env.sun.color = sun->color;
    env.sun.intensity = sun->intensity;
    env.shadows.enabled = sun->shadows;
  }
  return env;
}

void Graphics::Render(World& world) {
  render::Renderer& r = *renderer_;
  // A pending screenshot gets past this even on the null backend, so that the request comes to an
  // end and sets one of its flags.
  if (r.GetBackend() == render::Backend::Null && !shot_) return;  // nothing to see: skip building the frame
  // The small slack makes up for rounding in summed time steps: ten steps of 0.1 add up to
  // 0.9999999999999999, which must still count as 1.
  if (!drawing_ && !(shot_ && world.time().time + 1e-9 >= shot_->at)) return;
  r.SetEnvironment(SceneEnvironment(world));
  r.BeginFrame();
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->enabled()) r.AddCamera(c->ToRender());
  for (MeshRenderer* m : world.FindObjectsOfType<MeshRenderer>()) {
    if (!m->enabled()) continue;
    render::MeshId id = m->meshId();
    if (!id) continue;
    render::DrawOptions o;
    o.castShadows = m->castShadows;
    // The mask keeps the shift below 32, beyond which it is undefined. Layers therefore wrap: 33
    // gives the same bit as 1.
    o.layer = 1u << (m->gameObject().layer() & 31);
    r.DrawMesh(id, m->transform().localToWorldMatrix(), m->materialIds(), o);
  }
  for (ParticleEffect* p : world.FindObjectsOfType<ParticleEffect>())
    if (p->enabled() && p->emitter()) r.DrawParticles(*p->emitter(), 1u << (p->gameObject().layer() & 31));
  for (BlobShadow* b : world.FindObjectsOfType<BlobShadow>())
    if (b->enabled()) r.DrawBlobShadow(b->transform().position() + Vec3(0, b->height, 0), b->radius);
  for (auto& draw : overlays_) draw(r);
  const bool shoot = shot_ && world.time().time + 1e-9 >= shot_->at;
  // Must come before EndFrame, because the picture is read back by Capture only after the frame
  // has ended.
  if (shoot) r.KeepFrame();
  r.EndFrame();

  if (shoot) {
    render::Image img;
    if (r.Capture(img) && render::WritePng(shot_->path, img)) {
      Log("screenshot written: " + shot_->path);
      screenshotTaken_ = true;
    } else {
      Log("screenshot failed: " + shot_->path + (r.GetBackend() == render::Backend::Null ? " (no renderer)" : ""));
      screenshotFailed_ = true;
    }
    // The request is dropped after a failure as well, so there is no second try; the caller learns
    // the outcome from the flags.
    shot_.reset();
  }
}

void Graphics::SceneLoaded(World& world) {
  render::Renderer& r = *renderer_;
  if (r.GetBackend() == render::Backend::Null) return;
  bool meshes = false;
  // Inactive renderers are included, since they may be switched on later in the scene.
  for (MeshRenderer* m : world.FindObjectsOfType<MeshRenderer>(true)) {
    const render::MeshId id = m->meshId();
    if (!id) continue;
    r.WarmUpMesh(id, m->materialIds());
    meshes = true;
  }
  for (ParticleEffect* p : world.FindObjectsOfType<ParticleEffect>(true)) {
    if (p->emitter()) r.WarmUpParticles(p->emitter()->Settings());
  }
  // Effects are also made as the race goes (sparks, explosions, confetti).
  if (meshes)
    for (const render::EmitterSettings& s : ParticlePresets()) r.WarmUpParticles(s);
  const auto start = std::chrono::steady_clock::now();
  // The calls above only name what will be drawn. WarmUp comes once after all of them, and the
  // time logged is that of this call alone.
  const bool ok = r.WarmUp();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    Log("render: the warm-up of the scene's draws failed");
  } else if (meshes) {
    char line[80];
    std::snprintf(line, sizeof line, "render: scene warmed up in %.1f ms", ms);
    Log(line);
  }
}

Vec2 ScreenSize(const World& world) {
  if (const Graphics* g = world.service<Graphics>())
    return Vec2(static_cast<float>(g->screenSize().width), static_cast<float>(g->screenSize().height));
  return Vec2(1280, 720);
}

}  // namespace kv
