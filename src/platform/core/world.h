// The world: every live object, the clocks, the frame loop, routines,
// deferred destruction and scene loads. One world is "current" for the
// code that runs inside it (World::Current()); tests make their own.
//
// One frame: starts due → fixed steps (fixed callbacks, physics, contacts)
// → frame callbacks → routines → late callbacks → visibility → render →
// destroy sweep → scene load. See docs/frame_order.md.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/core/contact.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/subsystem.h"
#include "platform/core/time.h"

namespace kv {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the running code belongs to. Set by the constructor (the
  // newest world is current) and by MakeCurrent.
  static World* Current();
  void MakeCurrent();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  std::mt19937& random() { return random_; }
  void Seed(uint32_t seed) { random_.seed(seed); }
  // A random value in [0, 1] and a whole number in [lo, hi], both ends included.
  float RandomValue();
  int RandomRange(int lo, int hi);

  // ---- objects ----
  // Makes an active object at the origin, in the current scene, awake at once.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Copies a template at a pose under an optional parent; its components are
  // created, enabled and awake on return. Null (with a log line) on error.
  GameObject* Instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  GameObject* Instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
  // Marks for destruction at the end of the frame (or after `delay` seconds of game time).
  void Destroy(GameObject* obj, double delay = 0);
  void Destroy(Component* c);
  // The object (a root, or the root above it) survives scene loads.
  void DontDestroyOnLoad(GameObject* obj);

  // Finds an active object by name, or by a path "Root/Child/Leaf".
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    const std::vector<T*>& all = Cached<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // Every component of type T (or derived) on live objects, in creation order.
  // The answer is kept until objects, components or activation change.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    return Cached<T>(includeInactive);
  }
  // The same into `out` (its room is kept from call to call: a lookup made
  // every frame allocates nothing while the world stays the same).
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    const std::vector<T*>& all = Cached<T>(includeInactive);
    out.assign(all.begin(), all.end());
  }
  std::vector<GameObject*> roots() const;
  size_t objectCount() const { return objects_.size(); }

  // ---- frames ----
  // Runs one frame of `realDt` seconds of real time.
  void Frame(double realDt);
  // Runs frames of `frameDt` until `seconds` of game time have passed. With
  // the game slowed down (a time scale below 1: a pause, a frozen alert) it
  // stops after `seconds` of real time instead, so a held game never hangs it.
  void Advance(double seconds, double frameDt = 1.0 / 60.0);
  bool inFrame() const { return inFrame_; }
  // Asks the runner to stop after the current frame.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // A content file (scene, template, track, clip set, materials) failed its
  // checks: logs the one-line message and keeps the first one. The runner
  // ends the run with the content exit status once one is reported.
  void ReportContentError(std::string_view message);
  const std::string& contentError() const { return contentError_; }
  void ClearContentErrors() {
    contentError_.clear();
    reportedContent_.clear();
  }
  void AddSubsystem(Subsystem* s);
  void RemoveSubsystem(Subsystem* s);
  // The first added service of type T, or null.
  template <class T>
  T* service() const {
    const void* key = &kTypeKey<T>;
    for (const auto& [k, found] : services_)
      if (k == key) return static_cast<T*>(found);
    T* found = nullptr;
    for (Subsystem* s : subsystems_)
      if (T* t = dynamic_cast<T*>(s)) {
        found = t;
        break;
      }
    services_.emplace_back(key, found);  // remembered until services come or go
    return found;
  }

  // Called by the physics layer during its step; dispatched after it.
  void QueueContact(ContactEvent e);
  // Called by a visibility service when an object's renderers come into or
  // go out of every camera's view.
  void DispatchVisibility(GameObject& obj, bool visible);

  // ---- routines ----
  RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component* owner);
  bool IsRoutineRunning(RoutineId id) const;
  size_t routineCount() const;

  // ---- scenes ----
  Scenes& scenes() { return *scenes_; }

  // Changes whenever objects or components come or go, turn active or
  // inactive, or change parents: a pointer found by name or type while it
  // stays the same is still good.
  uint64_t version() const { return version_; }

  // ---- services ----
  // The persistent store (a memory store until one is set).
  Store& store() { return *store_; }
  void SetStore(std::unique_ptr<Store> s) { store_ = std::move(s); }
  // The per-user folder beside the store for the files a game keeps there;
  // "" (no folder: nothing is kept on disk) until one is set.
  const std::string& dataDir() const { return dataDir_; }
  void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }

  // Set for a run nobody watches (headless): work whose only reader is the
  // picture may be put off or left undone, so long as every value the game,
  // the physics or a replay's transforms hash reads comes out the same (a
  // component that puts work off does it when asked through Settle).
  // Set it before the first scene loads.
  void SetUnseen(bool unseen) { unseen_ = unseen; }
  bool unseen() const { return unseen_; }
  // Brings what was put off up to date (before the world's transforms are
  // read from outside the frame: a transforms hash, a test's look).
  void Settle();
  // `c` has put work off: its OnSettle runs at the next Settle (once, however
  // often it is put off; not at all if it is destroyed first).
  void PutOff(Component& c);

 private:
  // Bumped by every change that can alter what FindObjectsOfType answers.
  void Changed() { ++version_; }
  // Per class of component met, whether it is a T: what dynamic_cast
  // answers, asked once per class instead of once per component each time a
  // list is gathered (a few dozen classes among hundreds of components).
  struct KindTable {
    static constexpr size_t kSlots = 128, kProbes = 8;
    const std::type_info* kind[kSlots] = {};
    bool isT[kSlots] = {};
    template <class T>
    T* Cast(Component* c) {
      const std::type_info* k = &typeid(*c);
      size_t h = (reinterpret_cast<uintptr_t>(k) >> 4) % kSlots;
      for (size_t probe = 0; probe < kProbes; ++probe, h = (h + 1) % kSlots) {
        if (kind[h] == k) return isT[h] ? dynamic_cast<T*>(c) : nullptr;
        if (!kind[h]) {
          T* t = dynamic_cast<T*>(c);
          kind[h] = k;
          isT[h] = t != nullptr;
          return t;
        }
      }
      return dynamic_cast<T*>(c);  // a crowded table: ask every time
    }
  };
  template <class T>
  const std::vector<T*>& Cached(bool includeInactive) const {
    struct Entry : CacheEntry {
      std::vector<T*> items;
      KindTable kinds;  // which classes of component are a T
    };
    auto& slot = typeCache_[includeInactive ? 1 : 0][&kTypeKey<T>];
    if (!slot) slot = std::make_unique<Entry>();
    auto& e = static_cast<Entry&>(*slot);
    if (e.version != version_ || !e.filled) {
      e.items.clear();
      for (auto& o : objects_)
        if (o->live_ && !o->destroyed_ && (includeInactive || o->activeInHierarchy()))
          for (auto& c : o->components_)
            if (!c->isDestroyed())
              if (T* t = e.kinds.template Cast<T>(c.get())) e.items.push_back(t);
      e.version = version_;
      e.filled = true;
    }
    return e.items;
  }
  struct CacheEntry {
    virtual ~CacheEntry() = default;
    uint64_t version = 0;
    bool filled = false;
  };
  template <class T>
  static constexpr char kTypeKey = 0;  // one address per type asked for
  mutable std::unordered_map<const void*, std::unique_ptr<CacheEntry>> typeCache_[2];
  mutable std::vector<std::pair<const void*, void*>> services_;  // service<T>'s answers
  uint64_t version_ = 1;

  friend class GameObject;
  friend class Component;
  friend class Scenes;
  friend class SceneBuilder;
  friend struct Routine::Awaiter;
  friend void detail::SetWait(Routine::Handle, WaitState);

  struct RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    bool finished = false;
  };

  GameObject* NewObject(std::string name);
  void AddToPhaseLists(Component* c);
  // Lifecycle helpers.
  void Awaken(GameObject& obj);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void QueueStart(Component& c);
  void RunPendingStarts();
  void RunPhase(std::vector<Component*>& list, void (Component::*hook)());
  void RunFixedSteps();
  void DispatchContacts();
  void ResumeRoutines();
  void Sweep();
  void DestroyNow(GameObject& obj);
  void CallDestroyHooks(GameObject& obj);
  void MarkDestroyed(GameObject& obj);
  void CompactLists();
  static constexpr double kTimeEpsilonForRoutines = 1e-9;  // seconds
  bool Ready(const RoutineEntry& e) const;
  void Resume(size_t index);
  void CollectFinished();
  // Makes objects built by a scene load live: fields are set, so creation
  // callbacks run for all of them before any start.
  void GoLive(const std::vector<GameObject*>& built);

  Time time_;
  std::mt19937 random_{12345u};
  std::vector<std::unique_ptr<GameObject>> objects_;
  uint64_t nextObjectId_ = 1;
  uint64_t nextOrder_ = 1;
  std::vector<Component*> fixedList_, updateList_, lateList_;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> putOff_;  // waiting for Settle
  std::vector<ContactEvent> contacts_;
  std::vector<Subsystem*> subsystems_;
  std::deque<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;
  uint64_t runningRoutine_ = 0;
  int phaseDepth_ = 0;          // > 0 while a phase list is traversed
  bool listsDirty_ = false;     // a destroyed component left a hole in a phase list
  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool unseen_ = false;
  std::string contentError_;
  std::set<std::string> reportedContent_;
  bool destroyPending_ = false;
  struct DelayedDestroy {
    GameObject* obj;
    double at;
  };
  std::vector<DelayedDestroy> delayed_;
  std::unique_ptr<Scenes> scenes_;
  std::unique_ptr<Store> store_;
  std::string dataDir_;
};

}  // namespace kv
