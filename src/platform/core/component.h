// Components: the behaviours attached to objects. A component takes part in a
// phase (fixed step, frame, late frame, contacts, visibility) only if its
// class overrides that phase's hook; the world keeps one list per phase, in
// creation order.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/contact.h"
#include "platform/core/routine.h"

namespace kv {

class GameObject;
class Transform;
class World;
struct Time;
struct TypeInfo;

enum Phase : unsigned {
  kPhaseFixedUpdate = 1u << 0,
  kPhaseUpdate = 1u << 1,
  kPhaseLateUpdate = 1u << 2,
  kPhaseTrigger = 1u << 3,
  kPhaseCollision = 1u << 4,
  kPhaseVisibility = 1u << 5,
};

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Lifecycle, in the order the world calls them.
  // Content loaded: every field and reference of the scene (or template copy)
  // is set, no callback has run yet. Parents come before children. Layout
  // that other components' Awake may read belongs here.
  virtual void OnLoaded() {}
  virtual void Awake() {}      // creation: after every field of the scene is set
  virtual void OnEnable() {}
  virtual void Start() {}      // once, before the first frame callback
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Does the work this component put off in a world nobody watches
  // (World::unseen), when World::Settle asks; see World::PutOff.
  virtual void OnSettle() {}

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const Time& time() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

  RoutineId StartCoroutine(Routine r);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

 private:
  friend class World;
  friend class GameObject;
  friend class SceneBuilder;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t order_ = 0;         // creation order, for stable dispatch
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
};

// Which phases a class takes part in: those whose hooks it overrides.
template <class T>
constexpr unsigned PhaseMaskOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) m |= kPhaseFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) m |= kPhaseUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) m |= kPhaseLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)> ||
                !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>)
    m |= kPhaseTrigger;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)> ||
                !std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Component::OnCollisionStay)> ||
                !std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Component::OnCollisionExit)>)
    m |= kPhaseCollision;
  if constexpr (!std::is_same_v<decltype(&T::OnBecameVisible), decltype(&Component::OnBecameVisible)> ||
                !std::is_same_v<decltype(&T::OnBecameInvisible), decltype(&Component::OnBecameInvisible)>)
    m |= kPhaseVisibility;
  return m;
}

}  // namespace kv
