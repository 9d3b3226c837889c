#include "game/track/builder/track_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "game/track/builder/track_layout.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "game/track/track_data.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/graphics/graphics.h"

namespace kelvane {
namespace {

constexpr const char* kGlowMaterial = "track/glow";

// Pickups read as lit from within: flat, unshaded colour.
void EnsureGlowMaterial(kv::Graphics& g) {
  kv::render::Material m;
  m.lit = false;
  m.receiveShadows = false;
  g.RegisterMaterial(kGlowMaterial, m);
}

}  // namespace

void TrackBuilder::Reflect(kv::Fields<TrackBuilder>& f) {
  f.Add("track", &TrackBuilder::track).Add("leaveOut", &TrackBuilder::leaveOut);
}

void TrackBuilder::Awake() { Build(); }

void TrackBuilder::Build() {
  const auto began = std::chrono::steady_clock::now();
  built_ = false;
  error_.clear();
  if (track.empty()) {
    error_ = gameObject().path() + ": TrackBuilder: field 'track': no track named";
    world().ReportContentError(error_);
    return;
  }
  const std::string file = world().scenes().contentRoot() + "/tracks/" + track + ".json";
  kelvane::TrackDataResult read = kelvane::LoadTrackData(file, TrackFileNames());
  if (!read.data) {
    error_ = read.error;
    world().ReportContentError(error_);
    return;
  }
  // Where nothing is drawn, the track needs no triangles beyond its colliders.
  kv::Graphics* graphics = world().service<kv::Graphics>();
  LayoutOptions options;
  options.visuals = graphics && graphics->renderer().GetBackend() == kv::render::Backend::Gl;
  TrackLayout layout = BuildTrackLayout(*read.data, options);
  if (!layout.error.empty()) {
    error_ = layout.error;
    world().ReportContentError(error_);
    return;
  }
  MakeObjects(layout);
  route_ = layout.route;
  built_ = true;
  buildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();

  size_t waypoints = 0;
  for (const TrackObjectDef& o : layout.objects) waypoints += o.tag == "WayPointWall";
  char line[200];
  std::snprintf(line, sizeof line, "track %s: %.0f m, %zu waypoints, %zu props, built in %.1f ms", track.c_str(),
                static_cast<double>(route_->length()), waypoints, layout.scenery.size(), buildMs_);
  kv::Log(line);
}

void TrackBuilder::Start() {
  kv::Graphics* graphics = world().service<kv::Graphics>();
  if (graphics && impostors_ && !impostorLevels_.empty()) {
    const std::string name = "track/" + track + "/impostors";
    graphics->RegisterTexture(name, impostors_->Paint(graphics->SceneEnvironment(world())),
                              kv::render::ImpostorAtlas::kTexture);
    const kv::render::MaterialId cards =
        graphics->RegisterMaterial(name, kv::render::ImpostorMaterial(graphics->Texture(name)));
    kv::render::Renderer& r = graphics->renderer();
    for (const PendingLevel& level : impostorLevels_) {
      r.SetMeshMaterials(level.cards, std::span<const kv::render::MaterialId>(&cards, 1));
      r.SetMeshLod(level.nearer, level.cards, level.from);
    }
    // The scene was warmed up before the cards had their pictures: their
    // program is compiled now, not in the frame that first shows one.
    r.WarmUpMesh(impostorLevels_.front().cards, std::span<const kv::render::MaterialId>(&cards, 1));
    r.WarmUp();
  }
  impostorLevels_.clear();
  impostors_.reset();
}

void TrackBuilder::MakeObjects(TrackLayout& layout) {
  kv::World& w = world();
  kv::Graphics* graphics = w.service<kv::Graphics>();
  if (graphics) EnsureGlowMaterial(*graphics);
  impostorLevels_.clear();
  impostors_ = layout.impostors;
  std::vector<kv::GameObject*> made(layout.objects.size(), nullptr);
  // A mesh's triangles are let go once the last object drawing it has sent
  // them to the renderer, so the whole track never sits in memory twice.
  std::vector<size_t> lastUse(layout.meshes.size(), 0);
  for (size_t i = 0; i < layout.objects.size(); ++i)
    if (layout.objects[i].mesh >= 0) lastUse[static_cast<size_t>(layout.objects[i].mesh)] = i;
  for (size_t i = 0; i < layout.objects.size(); ++i) {
    const TrackObjectDef& def = layout.objects[i];
    // Left out: the volume and everything under it.
    if (def.parent >= 0 && !made[static_cast<size_t>(def.parent)]) continue;
    if (std::find(leaveOut.begin(), leaveOut.end(), def.tag) != leaveOut.end()) continue;
    kv::Transform* parent = def.parent < 0 ? &transform() : &made[static_cast<size_t>(def.parent)]->transform();
    kv::GameObject* o = w.CreateObject(def.name, parent);
    made[i] = o;
    o->SetTag(def.tag);
    o->SetLayer(gameObject().layer());
    o->transform().SetLocalPosition(def.position);
    o->transform().SetLocalRotation(def.rotation);
    if (def.mesh >= 0) {
      TrackMesh& mesh = layout.meshes[static_cast<size_t>(def.mesh)];
      auto* r = o->AddComponent<kv::MeshRenderer>();
      r->mesh = "track/" + track + "/" + mesh.name;
      r->castShadows = def.castShadows;
      if (def.glow) r->materials = {kGlowMaterial};
      if (graphics) {
        r->SetMesh(graphics->RegisterMesh(r->mesh, mesh.data));
        // Each level takes over from the one before it: "X/far", "X/far2", ...
        kv::render::MeshId nearer = r->meshId();
        for (size_t k = 0; k < mesh.lods.size(); ++k) {
          const std::string name = r->mesh + "/far" + (k ? std::to_string(k + 1) : std::string());
          const kv::render::MeshId far = graphics->RegisterMesh(name, mesh.lods[k].mesh);
          if (mesh.lods[k].impostor) {
            impostorLevels_.push_back({nearer, far, mesh.lods[k].from});
            break;  // nothing comes after the cards
          }
          graphics->renderer().SetMeshLod(nearer, far, mesh.lods[k].from);
          nearer = far;
        }
        if (lastUse[static_cast<size_t>(def.mesh)] == i) mesh.data = {}, mesh.lods.clear();
      }
    }
    AddTrackColliders(*o, def, layout);
  }
  // The waypoint objects become the race's route, in the order they were laid.
  for (kv::GameObject* o : made)
    if (o && o->name() == "WayPoints" && !o->GetComponent<WaypointCircuit>()) o->AddComponent<WaypointCircuit>();
}

KV_REGISTER_COMPONENT(TrackBuilder)

}  // namespace kelvane
