// Scene objects: a name, a tag, a layer, an active flag, a transform and
// components. Objects are made and destroyed through the World.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/transform.h"

namespace kv {

class World;

class GameObject {
 public:
  GameObject(World& world, std::string name, uint64_t id);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }
  uint64_t id() const { return id_; }
  int sceneId() const { return sceneId_; }
  // The slash-separated path of names from the root ("Canvas/Panel/Title").
  std::string path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool isDestroyed() const { return destroyed_; }
  bool survivesLoads() const { return survivesLoads_; }  // marked to outlive its scene (on the root)

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponentOfType(Registry::Info<T>(), std::unique_ptr<Component>(new T())));
  }
  // Adds a component by its registered name; null if there is no such type.
  Component* AddComponent(std::string_view typeName);

  // The first live component that is a T. Answers are remembered per type
  // until a component is added or destroyed, so a lookup made every frame
  // costs a short scan instead of a cast per component.
  template <class T>
  T* GetComponent() const {
    const void* key = &kLookupKey<T>;
    for (const Lookup& l : lookups_)
      if (l.key == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) {
          found = t;
          break;
        }
    lookups_.push_back({key, found});
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    if (includeInactive || activeInHierarchy_)
      if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Internal: recomputes the active state after the parent changed.
  void OnParentChanged();

 private:
  friend class World;
  friend class Component;
  friend class Scenes;
  friend class SceneBuilder;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
    if (includeInactive || activeInHierarchy_)
      for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children()) c->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  Component* AddComponentOfType(const TypeInfo& type, std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy();
  // Drops the remembered answers of GetComponent: the components changed.
  void ForgetLookups() const { lookups_.clear(); }

  template <class T>
  static constexpr char kLookupKey = 0;  // one address per looked-up type
  struct Lookup {
    const void* key;
    void* found;  // the T* itself, null when there is none
  };
  mutable std::vector<Lookup> lookups_;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  uint64_t id_;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool survivesLoads_ = false;
  bool live_ = false;  // false while a scene load is still building it
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace kv
