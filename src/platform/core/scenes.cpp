// Building scene definitions into live objects, and the load queue.
#include "platform/core/scenes.h"

#include <algorithm>
#include <map>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kv {

// Turns parsed scene definitions into world objects and swaps them in for the running scene. The
// builder works in two passes: it creates the whole object tree first, then assigns field values,
// so a field can refer to an object defined later. A load inside a frame waits in a single pending
// slot until RunPendingLoad; outside a frame it goes straight to DoLoad. There the new scene is
// built completely before the old one is swept, so a failed build leaves the running scene in
// place.
class SceneBuilder : public RefResolver {
 public:
  SceneBuilder(World& world, int sceneId) : world_(world), sceneId_(sceneId) {}

  GameObject* Resolve(const std::string& path) override {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second;
  }

  void Create(const ObjectDef& def, GameObject* parent, const std::string& parentPath) {
    GameObject* o = world_.NewObject(def.name);
    o->sceneId_ = sceneId_;
    o->tag_ = def.tag;
    o->layer_ = def.layer;
    o->activeSelf_ = def.active;
    o->survivesLoads_ = def.survivesLoads;
    if (parent) {
      o->transform_.parent_ = &parent->transform_;
      parent->transform_.children_.push_back(&o->transform_);
    }
    o->transform_.SetLocalPosition(def.position);
    o->transform_.SetLocalEulerAngles(def.rotation);
    o->transform_.SetLocalScale(def.scale);
    const std::string path = parentPath.empty() ? def.name : parentPath + "/" + def.name;
    // Child "Icon" of root "Menu" gets the key "Menu/Icon". A second object with that path is
    // still built, but Resolve cannot find it.
    byPath_.emplace(path, o);  // the first object of a path wins
    built_.push_back(o);
    for (const ComponentDef& cd : def.components) {
      Component* c = o->AddComponentOfType(*cd.type, cd.type->create());
      c->enabled_ = cd.enabled;
      // Keeps pointers into the definition, which must therefore outlive the builder.
      pending_.push_back({&def, path, c, &cd});
    }
    for (const ObjectDef& child : def.children) Create(child, o, path);
  }

  // Second pass, once every object exists: field values and references.
  std::string AssignFields() {
    for (const Pending& p : pending_) {
      for (const auto& [field, value] : p.cdef->fields) {
        std::string err = field->assign(*p.component, value, *this);
        if (!err.empty())
          return p.def->file + ": object '" + p.path + "': component '" + p.cdef->type->name + "': field '" +
                 field->name + "': " + err;
      }
    }
    return {};
  }

  const std::vector<GameObject*>& built() const { return built_; }

 private:
  struct Pending {
    const ObjectDef* def;
    std::string path;
    Component* component;
    const ComponentDef* cdef;
  };
  World& world_;
  int sceneId_;
  std::map<std::string, GameObject*> byPath_;
  std::vector<GameObject*> built_;
  std::vector<Pending> pending_;
};

Scenes::Scenes(World& world) : world_(world) {}

int Scenes::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

void Scenes::Fail(std::string message) {
  lastError_ = std::move(message);
  world_.ReportContentError(lastError_);
}

std::optional<std::vector<GameObject*>> Scenes::Build(const SceneDef& def, int sceneId) {
  SceneBuilder b(world_, sceneId);
  for (const ObjectDef& root : def.roots) b.Create(root, nullptr, "");
  std::string err = b.AssignFields();
  if (err.empty()) {
    for (GameObject* o : b.built())
      for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->OnLoaded();
    return b.built();
  }
  // Throw the half-built objects away; none of their callbacks ever ran.
  for (GameObject* o : b.built()) world_.MarkDestroyed(*o);
  world_.CompactLists();
  auto& objs = world_.objects_;
  // Only objects that never went live are erased here; live ones already marked destroyed stay in
  // the list.
  objs.erase(std::remove_if(objs.begin(), objs.end(), [](auto& o) { return !o->live_ && o->destroyed_; }),
             objs.end());
  Fail(err);
  return std::nullopt;
}

bool Scenes::Load(int buildIndex, LoadMode mode) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    lastError_ = "no scene at build index " + std::to_string(buildIndex);
    Log(lastError_);
    return false;
  }
  return Load(buildList_[static_cast<size_t>(buildIndex)], mode);
}

bool Scenes::Load(std::string_view name, LoadMode mode) {
  if (BuildIndexOf(name) < 0) {
    // Asking for a scene the build lacks is the caller's fault, not a file's.
    lastError_ = "scene '" + std::string(name) + "' is not in the build list";
    Log(lastError_);
    return false;
  }
  if (world_.inFrame()) {
    // There is one slot, so a later request in the same frame replaces this one. True means only
    // that the load is queued: the file has not been parsed yet.
    pending_ = Request{std::string(name), mode};
    return true;
  }
  return DoLoad(std::string(name), mode);
}

void Scenes::RunPendingLoad() {
  if (!pending_) return;
  Request r = *pending_;
  // Emptied before the load runs, so a request queued by a callback during DoLoad is kept.
  pending_.reset();
  DoLoad(r.name, r.mode);
}

bool Scenes::DoLoad(const std::string& name, LoadMode mode) {
  std::shared_ptr<const SceneDef> def = ParseScene(name);
  if (!def) return false;  // the running scene stays
  const int id = nextSceneId_++;
  auto built = Build(*def, id);
  if (!built) return false;
  if (mode == LoadMode::kSingle) {
    for (auto& o : world_.objects_) {
      // The new scene's objects are already in this list but not yet live, and this test spares
      // them.
      if (!o->live_ || o->destroyed_) continue;
      // The root's flag decides for its whole tree; a flag set on a child alone does not save it.
      if (o->transform_.root().gameObject().survivesLoads_) continue;
      world_.MarkDestroyed(*o);
      world_.destroyPending_ = true;
    }
    world_.Sweep();
    loaded_.clear();
    active_ = SceneInfo{id, name, BuildIndexOf(name)};
  }
  loaded_.push_back(SceneInfo{id, name, BuildIndexOf(name)});
  lastError_.clear();
  world_.GoLive(*built);
  for (Subsystem* s : world_.subsystems_) s->SceneLoaded(world_);
  // Iterates over a copy, so a listener may add or remove listeners while being called.
  for (auto& [listenerId, f] : std::vector(loadListeners_)) f(loaded_.back());
  return true;
}

}  // namespace kv
