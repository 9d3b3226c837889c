/*
 * Owns the game objects and carries them through creation, frame callbacks and removal.
 * Instantiate builds a tree, poses it and only then hands it to GoLive, which runs Awake and
 * OnEnable at once; Start waits in a queue that is emptied before each phase. Destroying sets
 * flags, and the loops skip flagged objects and components until Sweep frees them at the end of
 * the frame, so raw pointers in the phase lists stay usable meanwhile. Subsystems get their turns
 * around the phases in the order they were added. Changes to the set of objects raise a version
 * number that outdates cached type lookups.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

#include "platform/core/log.h"

namespace kv {
namespace {
World* gCurrent = nullptr;
constexpr double kTimeEpsilon = 1e-9;  // seconds: absorbs rounding in summed frame times
}  // namespace

void World::ReportContentError(std::string_view message) {
  // Every object using a broken file would say the same: one line is enough.
  if (!reportedContent_.insert(std::string(message)).second) return;
  Log(message);
  if (contentError_.empty()) contentError_ = std::string(message);
}

World::World() : scenes_(std::make_unique<Scenes>(*this)), store_(MakeMemoryStore()) { gCurrent = this; }

// Routines go before the objects, so their locals are torn down while the components they may
// point at still exist.
World::~World() {
  // Tear down without callbacks: the run is over.
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  for (auto& o : objects_) o->transform_.children_.clear();
  objects_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

World* World::Current() { return gCurrent; }
void World::MakeCurrent() { gCurrent = this; }

float World::RandomValue() {
  // Both ends included.
  return static_cast<float>(random_() - random_.min()) / static_cast<float>(random_.max() - random_.min());
}

int World::RandomRange(int lo, int hi) {
  // uniform_int_distribution requires lo <= hi, so reversed bounds are swapped: (5, 2) draws from
  // 2 to 5.
  if (hi < lo) std::swap(lo, hi);
  return std::uniform_int_distribution<int>(lo, hi)(random_);
}

// ---------------------------------------------------------------- objects

GameObject* World::NewObject(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), nextObjectId_++));
  GameObject* o = objects_.back().get();
  o->sceneId_ = scenes_->active().id;
  return o;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  GameObject* o = NewObject(std::move(name));
  o->live_ = true;
  Changed();
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

GameObject* World::Instantiate(const TemplateRef& tmpl, Transform* parent) {
  if (!tmpl) {
    Log("Instantiate: no template");
    return nullptr;
  }
  return Instantiate(tmpl, tmpl->position, math::FromEuler(tmpl->rotation), parent);
}

GameObject* World::Instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  if (!tmpl) {
    Log("Instantiate: no template");
    return nullptr;
  }
  // The template is wrapped as a scene with a single root, so the scene builder makes the tree;
  // the first object returned is taken as its root.
  SceneDef one;
  one.name = tmpl->name;
  one.file = tmpl->file;
  one.roots.push_back(*tmpl);
  auto built = scenes_->Build(one, scenes_->active().id);
  if (!built || built->empty()) {
    Log("Instantiate: " + scenes_->lastError());
    return nullptr;
  }
  GameObject* root = built->front();
  // Parent first, because the pose is given in world values and is converted through the parent.
  // Both come before GoLive, so Awake already sees the final pose.
  if (parent) root->transform().SetParent(parent, false);
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  GoLive(*built);
  return root;
}

void World::GoLive(const std::vector<GameObject*>& built) {
  // Each pass covers the whole group before the next begins, so the first Awake can already find
  // active objects from the end of the list by name.
  for (GameObject* o : built) o->live_ = true;
  Changed();
  for (GameObject* o : built) o->UpdateActiveInHierarchy();
  // Creation callbacks of every new object before any start.
  for (GameObject* o : built)
    if (o->activeInHierarchy_ && !o->destroyed_) Awaken(*o);
}

void World::Awaken(GameObject& obj) {
  // Components added during a callback are appended; index keeps us safe.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    // Checked before each component, since the previous one's callback may have destroyed or
    // deactivated the object; the remaining ones then stay asleep.
    if (!obj.activeInHierarchy_ || obj.destroyed_) return;
    ActivateComponent(*obj.components_[i]);
  }
}

// Awake runs once in a component's life, OnEnable each time it turns on again. Flags are set ahead
// of the callbacks so that a nested call does not repeat them. After Awake the state is read
// again, because Awake itself may destroy or deactivate the object.
void World::ActivateComponent(Component& c) {
  if (c.destroyed_) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (c.destroyed_ || c.object_->destroyed_ || !c.object_->activeInHierarchy_) return;
  }
  if (c.enabled_ && !c.enableCalled_) {
    c.enableCalled_ = true;
    c.OnEnable();
    QueueStart(c);
  }
}

void World::DeactivateComponent(Component& c) {
  StopRoutines(&c);
  // OnDisable answers only an OnEnable that really ran, so the two stay paired.
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    c.OnDisable();
  }
}

void World::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.push_back(&c);
}

void World::RunPendingStarts() {
  while (!pendingStarts_.empty()) {
    std::vector<Component*> due;
    // Starts that enable further components refill the emptied queue, and the outer loop takes
    // them in the next batch.
    due.swap(pendingStarts_);
    for (Component* c : due) {
      // Cleared even when Start is skipped: a component disabled before its Start can queue again
      // when it is next enabled.
      c->startQueued_ = false;
      if (c->destroyed_ || c->object_->destroyed_ || !c->enableCalled_ || c->started_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

void World::AddToPhaseLists(Component* c) {
  const unsigned p = c->type_->phases;
  if (p & kPhaseFixedUpdate) fixedList_.push_back(c);
  if (p & kPhaseUpdate) updateList_.push_back(c);
  if (p & kPhaseLateUpdate) lateList_.push_back(c);
}

void World::Destroy(GameObject* obj, double delay) {
  if (!obj || obj->destroyed_) return;
  if (delay > 0) {
    // Nothing is marked yet: at game time 10 a delay of 2 is noted as 12, and the object keeps
    // running until Frame reaches it.
    delayed_.push_back({obj, time_.time + delay});
    return;
  }
  MarkDestroyed(*obj);
  destroyPending_ = true;  // swept at the end of the frame
}

void World::MarkDestroyed(GameObject& obj) {
  Changed();
  // Flags only; hooks and freeing wait for Sweep. The recursion below takes the whole subtree
  // along.
  obj.destroyed_ = true;
  for (auto& c : obj.components_) c->destroyed_ = true;
  obj.ForgetLookups();
  for (Transform* t : obj.transform_.children()) MarkDestroyed(t->gameObject());
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  Changed();
  c->destroyed_ = true;
  c->object_->ForgetLookups();
  destroyPending_ = true;  // swept at the end of the frame
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  obj->transform().root().gameObject().survivesLoads_ = true;
}

GameObject* World::Find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view head = nameOrPath.substr(0, slash);
    for (auto& o : objects_) {
      // Roots may share a name: if the rest of the path fails under one, or ends at an inactive
      // object, the next root is tried.
      if (!o->live_ || o->destroyed_ || o->transform_.parent() || o->name_ != head) continue;
      if (Transform* t = o->transform_.Find(nameOrPath.substr(slash + 1)))
        if (t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
  }
  for (auto& o : objects_)
    if (o->live_ && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == nameOrPath) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->live_ && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->live_ && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->live_ && !o->destroyed_ && !o->transform_.parent()) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------- frames

namespace {
std::string ServiceName(const Subsystem& s) {
  const char* mangled = typeid(s).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}
}  // namespace

void World::AddSubsystem(Subsystem* s) {
  // A service that reads another in the same frame must see this frame's
  // values: the other one has to be in the world first.
  for (const Subsystem* earlier : subsystems_) {
    if (!earlier->RunsAfter(*s)) continue;
    Log("world assembly: " + ServiceName(*s) + " is added after " + ServiceName(*earlier) +
        ", which reads it in the same frame; add " + ServiceName(*s) + " first (kv::AssembleWorld keeps the order)");
    std::abort();
  }
  subsystems_.push_back(s);
  // Remembered answers may be outdated now, including a null kept from before this service was
  // added.
  services_.clear();
}
void World::RemoveSubsystem(Subsystem* s) {
  subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
  services_.clear();
}

void World::RunPhase(std::vector<Component*>& list, void (Component::*hook)()) {
  // Due starts run first, so a component created in an earlier phase gets its Start before its
  // first update.
  RunPendingStarts();
  // While this is above zero the lists may grow but not shrink: removing an entry would shift the
  // ones not yet visited. CompactLists asserts that it is zero.
  ++phaseDepth_;
  const size_t n = list.size();  // components added during the phase wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || c->destroyed_ || !c->enableCalled_ || !c->started_) continue;
    (c->*hook)();
  }
  --phaseDepth_;
}

void World::QueueContact(ContactEvent e) { contacts_.push_back(std::move(e)); }

void World::DispatchContacts() {
  std::vector<ContactEvent> events;
  // Taken out first, so contacts queued by the callbacks wait for the next dispatch.
  events.swap(contacts_);
  ++phaseDepth_;
  for (const ContactEvent& e : events) {
    GameObject* obj = e.receiver;
    if (!obj || obj->destroyed_ || !obj->activeInHierarchy_) continue;
    const bool trigger = e.kind == ContactKind::kTriggerEnter || e.kind == ContactKind::kTriggerStay ||
                         e.kind == ContactKind::kTriggerExit;
    if (trigger && !e.collision.collider) continue;
    const unsigned want = trigger ? kPhaseTrigger : kPhaseCollision;
    const size_t n = obj->components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = obj->components_[i].get();
      if (!(c->type_->phases & want) || c->destroyed_ || !c->enableCalled_) continue;
      switch (e.kind) {
        case ContactKind::kTriggerEnter: c->OnTriggerEnter(*e.collision.collider); break;
        case ContactKind::kTriggerStay: c->OnTriggerStay(*e.collision.collider); break;
        case ContactKind::kTriggerExit: c->OnTriggerExit(*e.collision.collider); break;
        case ContactKind::kCollisionEnter: c->OnCollisionEnter(e.collision); break;
        case ContactKind::kCollisionStay: c->OnCollisionStay(e.collision); break;
        case ContactKind::kCollisionExit: c->OnCollisionExit(e.collision); break;
      }
    }
  }
  --phaseDepth_;
}

void World::DispatchVisibility(GameObject& obj, bool visible) {
  if (obj.destroyed_) return;
  const size_t n = obj.components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = obj.components_[i].get();
    if (!(c->type_->phases & kPhaseVisibility) || c->destroyed_ || !c->enableCalled_) continue;
    if (visible) c->OnBecameVisible();
    else c->OnBecameInvisible();
  }
}

void World::RunFixedSteps() {
  const double step = time_.fixedDeltaTime;
  const double frameDelta = time_.deltaTime;
  // The frame time is capped at maximumDeltaTime, so this never spirals.
  bool stepped = false;
  // With a step of 0.02 and game time 0.05, steps run at 0.02 and 0.04; the next would be 0.06, so
  // the rest carries over to a later frame. Multiplying the count instead of summing steps keeps
  // rounding from piling up.
  while (static_cast<double>(time_.fixedStepCount + 1) * step <= time_.time + kTimeEpsilon) {
    stepped = true;
    ++time_.fixedStepCount;
    ++time_.inputStepCount;
    time_.fixedTime = static_cast<double>(time_.fixedStepCount) * step;
    time_.inFixedStep = true;
    // Code that reads deltaTime inside a fixed step gets the step length; the frame's value is put
    // back afterwards for Update.
    time_.deltaTime = step;
    for (Subsystem* s : subsystems_) s->InputStep(*this);
    RunPhase(fixedList_, &Component::FixedUpdate);
    for (Subsystem* s : subsystems_) s->FixedStep(*this, step);
    // After the subsystems' fixed step, so contacts queued there reach the components within the
    // same step.
    DispatchContacts();
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
  if (!stepped) {
    // The clock stands still (or the frame was shorter than a step): the controls still take a step.
    ++time_.inputStepCount;
    for (Subsystem* s : subsystems_) s->InputStep(*this);
  }
}

void World::Frame(double realDt) {
  MakeCurrent();
  inFrame_ = true;
  ++time_.frameCount;
  time_.unscaledDeltaTime = realDt;
  time_.realtimeSinceStartup += realDt;
  time_.unscaledTime = time_.realtimeSinceStartup;
  // With a cap of 0.1 and a time scale of 0.5, a 0.4 second stall moves game time by 0.05, while
  // the unscaled clocks take the full 0.4.
  time_.deltaTime = std::min(realDt, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;

  for (Subsystem* s : subsystems_) s->BeginFrame(*this);
  if (!delayed_.empty()) {
    std::vector<DelayedDestroy> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
      if (time_.time + kTimeEpsilon >= it->at) {
        due.push_back(*it);
        it = delayed_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due) Destroy(d.obj);
  }
  // RunPhase also does this, but the input steps come before the first phase, and this puts due
  // starts ahead of them.
  RunPendingStarts();
  RunFixedSteps();
  RunPhase(updateList_, &Component::Update);
  for (Subsystem* s : subsystems_) s->AfterUpdate(*this);
  ResumeRoutines();
  RunPhase(lateList_, &Component::LateUpdate);
  for (Subsystem* s : subsystems_) s->AfterLateUpdate(*this);
  for (Subsystem* s : subsystems_) s->Visibility(*this);
  for (Subsystem* s : subsystems_) s->Render(*this);
  inFrame_ = false;
  Sweep();
  scenes_->RunPendingLoad();
  for (Subsystem* s : subsystems_) s->EndFrame(*this);
}

void World::Advance(double seconds, double frameDt) {
  const double end = time_.time + seconds;
  // Caps the loop when game time runs slow or stands still: 1 second at 0.25 gives 4 + 2 = 6
  // frames at most. The spare two absorb rounding, and the lower bound on frameDt avoids dividing
  // by zero.
  const int64_t maxFrames = static_cast<int64_t>(std::ceil(seconds / std::max(frameDt, 1e-12))) + 2;
  for (int64_t i = 0; i < maxFrames && time_.time + kTimeEpsilon < end; ++i) Frame(frameDt);
}

// ---------------------------------------------------------------- destruction

void World::CallDestroyHooks(GameObject& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    // OnDisable precedes OnDestroy, and a component that never had Awake gets no OnDestroy.
    // Subsystems hear last, while the object still exists.
    DeactivateComponent(c);
    if (c.awoken_) c.OnDestroy();
  }
  for (Subsystem* s : subsystems_) s->OnObjectDestroyed(*this, obj);
}

void World::CompactLists() {
  assert(phaseDepth_ == 0 && "phase lists compacted during a traversal: destroy through World::Destroy");
  auto gone = [](Component* c) { return c == nullptr || c->destroyed_; };
  fixedList_.erase(std::remove_if(fixedList_.begin(), fixedList_.end(), gone), fixedList_.end());
  updateList_.erase(std::remove_if(updateList_.begin(), updateList_.end(), gone), updateList_.end());
  lateList_.erase(std::remove_if(lateList_.begin(), lateList_.end(), gone), lateList_.end());
  pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), gone), pendingStarts_.end());
  putOff_.erase(std::remove_if(putOff_.begin(), putOff_.end(), gone), putOff_.end());
}

void World::PutOff(Component& c) {
  if (std::find(putOff_.begin(), putOff_.end(), &c) == putOff_.end()) putOff_.push_back(&c);
}

void World::Settle() {
  // In the order the work was first put off; what a settle puts off again waits for the next one.
  std::vector<Component*> due;
  due.swap(putOff_);
  for (Component* c : due)
    if (!c->destroyed_) c->OnSettle();
}

void World::Sweep() {
  // Destroy callbacks may destroy more; keep going until nothing is left.
  for (int round = 0; destroyPending_ && round < 16; ++round) {
    destroyPending_ = false;
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
      if (o->destroyed_) doomed.push_back(o.get());
    for (GameObject* o : doomed) CallDestroyHooks(*o);
    // Lone components destroyed on live objects.
    for (auto& o : objects_) {
      if (o->destroyed_) continue;
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (!c.destroyed_) continue;
        DeactivateComponent(c);
        if (c.awoken_) c.OnDestroy();
      }
    }
    // Must come before the erases below, which free the components these lists point at.
    CompactLists();
    for (auto& o : objects_) {
      if (o->destroyed_) continue;
      auto& cs = o->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyed_; }), cs.end());
    }
    for (GameObject* o : doomed) {
      // Unlinked while the doomed objects still exist, because detaching writes to the parent's
      // child list.
      o->transform_.DetachFromParent();
      // A child attached after its parent was marked is not doomed itself; it becomes a root
      // rather than keep a pointer to freed memory.
      for (Transform* c : o->transform_.children_) c->parent_ = nullptr;
      o->transform_.children_.clear();
    }
    // Reads d.obj, so it has to run before the objects are freed.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](auto& d) { return d.obj->destroyed_; }),
                   delayed_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
    // Bumped again after freeing, so type lookups cached during the hooks are gathered afresh
    // instead of returning freed pointers.
    Changed();
  }
}

}  // namespace kv
