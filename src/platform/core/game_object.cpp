/*
 * Keeps an object's active state and its component list in step with the world. An object counts
 * as active only if it and all its ancestors are switched on; that answer is cached and pushed
 * down the tree whenever a flag or a parent changes. Components are activated only on objects that
 * are live, active and not destroyed.
 */
#include "platform/core/game_object.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kv {

GameObject::GameObject(World& world, std::string name, uint64_t id)
    : world_(&world), name_(std::move(name)), id_(id), transform_(this) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  std::string p = name_;
  // Walks from parent to root, putting each name in front, so the root ends up first.
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  UpdateActiveInHierarchy();
}

void GameObject::OnParentChanged() {
  // Reported even if the active state stays the same, since the hierarchy itself has changed.
  world_->Changed();
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  const Transform* p = transform_.parent();
  // Reads only the parent's cached flag, which is why a parent must be updated before its
  // children.
  const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (now != activeInHierarchy_) {
    // Stored before the world is called, so callbacks that ask for the state see the new one.
    activeInHierarchy_ = now;
    world_->Changed();
    if (live_ && !destroyed_) {
      if (now) {
        world_->Awaken(*this);
      } else {
        for (auto& c : components_) world_->DeactivateComponent(*c);
      }
    }
  }
  // Children recompute from the flag just set. One that is switched off itself stays inactive when
  // its parent comes on.
  for (Transform* c : transform_.children()) c->gameObject().UpdateActiveInHierarchy();
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeInfo* type = Registry::Get().Find(typeName);
  if (!type || !type->create) {
    Log("AddComponent: no component type named '" + std::string(typeName) + "'");
    return nullptr;
  }
  return AddComponentOfType(*type, type->create());
}

Component* GameObject::AddComponentOfType(const TypeInfo& type, std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner, type and order must be in place before the world lists or activates the component,
  // since its callbacks reach everything through them.
  raw->object_ = this;
  raw->type_ = &type;
  raw->order_ = world_->nextOrder_++;
  components_.push_back(std::move(c));
  // A remembered "none" for some type may be wrong now that there is one more component.
  ForgetLookups();
  world_->Changed();
  world_->AddToPhaseLists(raw);
  if (live_ && activeInHierarchy_ && !destroyed_) world_->ActivateComponent(*raw);
  return raw;
}

}  // namespace kv
