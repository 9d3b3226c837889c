// From the world's contact events to the components' callbacks.
//
// Each phys event is one side of a touching body pair. It goes to the
// collider's object and, when different, to its Rigidbody's object, in the
// world's stable order. A body rebuilt between two steps (a collider of its
// compound switched off, a size changed) keeps its touches: the old body's
// exit and the new body's enter with the same partner fold into a stay. A
// collider destroyed between steps gives its partners their exits at once,
// while it still exists; the world's later exit for it is dropped.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics_records.h"
#include "platform/physics/physics_system.h"

namespace kv {
namespace {

ContactKind KindOf(const phys::ContactEvent& e) {
  const bool trigger = e.kind == phys::ContactKind::Trigger;
  switch (e.phase) {
    case phys::ContactPhase::Enter:
      return trigger ? ContactKind::kTriggerEnter : ContactKind::kCollisionEnter;
    case phys::ContactPhase::Stay:
      return trigger ? ContactKind::kTriggerStay : ContactKind::kCollisionStay;
    case phys::ContactPhase::Exit:
      break;
  }
  return trigger ? ContactKind::kTriggerExit : ContactKind::kCollisionExit;
}

bool IsTrigger(ContactKind k) {
  return k == ContactKind::kTriggerEnter || k == ContactKind::kTriggerStay || k == ContactKind::kTriggerExit;
}

// Calls the hook on every enabled component of `obj` that listens to it.
void Dispatch(GameObject& obj, ContactKind kind, const Collision& c) {
  if (obj.isDestroyed() || !obj.activeInHierarchy()) return;
  const unsigned want = IsTrigger(kind) ? kPhaseTrigger : kPhaseCollision;
  const size_t n = obj.components().size();
  for (size_t i = 0; i < n && i < obj.components().size(); ++i) {
    Component* comp = obj.components()[i].get();
    if (!(comp->type().phases & want) || comp->isDestroyed() || !comp->isActiveAndEnabled()) continue;
    switch (kind) {
      case ContactKind::kTriggerExit:
        comp->OnTriggerExit(*c.collider);
        break;
      case ContactKind::kCollisionExit:
        comp->OnCollisionExit(c);
        break;
      default:
        break;  // only exits are delivered here
    }
  }
}

}  // namespace

PhysicsSystem::Side PhysicsSystem::Lookup(phys::BodyId id, int collider) const {
  const BodyEntry* e = id.index < bySlot_.size() ? bySlot_[id.index] : nullptr;
  bool old = false;
  if (!e || !(e->id == id)) {
    e = nullptr;
    for (const auto& dead : graveyard_) {
      if (dead->id == id) {
        e = dead.get();
        old = true;
        break;
      }
    }
  }
  Side s;
  if (!e || e->colliders.empty()) return s;
  const size_t index = std::min(static_cast<size_t>(std::max(collider, 0)), e->colliders.size() - 1);
  s.collider = e->colliders[index];
  s.rigidbody = e->rigidbody;
  s.identity = e->identity;
  s.oldRebuilt = old && e->rebuilt;
  s.fresh = !old && e->fresh;
  return s;
}

void PhysicsSystem::QueueContacts(World& world, const std::vector<phys::ContactEvent>& events) {
  struct Item {
    const phys::ContactEvent* event;
    Side self, other;
    ContactKind kind;
    bool dropped;
  };
  std::vector<Item> items;
  items.reserve(events.size());
  bool anyRebuilt = false;
  for (const phys::ContactEvent& e : events) {
    Item it{&e, Lookup(e.self, e.selfCollider), Lookup(e.other, e.otherCollider), KindOf(e), false};
    // Gone with their component, or two parts of the same Rigidbody.
    it.dropped =
        !it.self.collider || !it.other.collider || (it.self.rigidbody && it.self.rigidbody == it.other.rigidbody);
    anyRebuilt |= it.self.oldRebuilt || it.other.oldRebuilt;
    items.push_back(it);
  }
  if (anyRebuilt) {
    for (Item& exit : items) {
      if (exit.dropped || exit.event->phase != phys::ContactPhase::Exit ||
          !(exit.self.oldRebuilt || exit.other.oldRebuilt))
        continue;
      for (Item& enter : items) {
        if (enter.dropped || enter.event->phase != phys::ContactPhase::Enter ||
            !(enter.self.fresh || enter.other.fresh))
          continue;
        if (enter.self.identity != exit.self.identity || enter.other.identity != exit.other.identity ||
            IsTrigger(enter.kind) != IsTrigger(exit.kind))
          continue;
        exit.dropped = true;
        enter.kind = IsTrigger(enter.kind) ? ContactKind::kTriggerStay : ContactKind::kCollisionStay;
        break;
      }
    }
  }

  touching_.clear();
  for (const Item& it : items) {
    if (it.dropped) continue;
    const phys::ContactEvent& e = *it.event;
    ContactEvent out;
    out.kind = it.kind;
    Collision& c = out.collision;
    c.gameObject = &it.other.collider->gameObject();
    c.collider = it.other.collider;
    c.rigidbody = it.other.rigidbody;
    c.relativeVelocity = e.relativeVelocity;
    c.impulse = e.totalImpulse;
    c.contacts.reserve(static_cast<size_t>(e.pointCount));
    for (int i = 0; i < e.pointCount; ++i) {
      const phys::ContactPoint& p = e.points[static_cast<size_t>(i)];
      c.contacts.push_back(ContactPoint{p.point, p.normal, p.separation});
    }
    GameObject* colliderObject = &it.self.collider->gameObject();
    GameObject* bodyObject = it.self.rigidbody ? &it.self.rigidbody->gameObject() : nullptr;
    if (bodyObject && bodyObject != colliderObject) {
      ContactEvent copy = out;
      copy.receiver = bodyObject;
      out.receiver = colliderObject;
      world.QueueContact(std::move(out));
      world.QueueContact(std::move(copy));
    } else {
      out.receiver = colliderObject;
      world.QueueContact(std::move(out));
    }
    if (e.phase != phys::ContactPhase::Exit) {
      touching_.push_back(
          Touch{it.self.collider, it.other.collider, it.self.rigidbody, it.other.rigidbody, IsTrigger(it.kind)});
    }
  }

  // Every removed body's exits have come; everything built is now settled.
  graveyard_.clear();
  for (auto& g : groups_) {
    if (g->main) g->main->fresh = false;
    if (g->trigger) g->trigger->fresh = false;
  }
}

void PhysicsSystem::DeliverExitNow(const Touch& t) {
  Collision c;
  c.gameObject = &t.other->gameObject();
  c.collider = t.other;
  c.rigidbody = t.otherBody;
  const ContactKind kind = t.trigger ? ContactKind::kTriggerExit : ContactKind::kCollisionExit;
  GameObject& colliderObject = t.self->gameObject();
  Dispatch(colliderObject, kind, c);
  if (t.selfBody && &t.selfBody->gameObject() != &colliderObject) Dispatch(t.selfBody->gameObject(), kind, c);
}

std::optional<RaycastHit> PhysicsSystem::ToHit(const phys::RayHit& h) const {
  const Side s = Lookup(h.body, h.colliderIndex);
  if (!s.collider) return std::nullopt;
  RaycastHit out;
  out.point = h.point;
  out.normal = h.normal;
  out.distance = h.distance;
  out.collider = s.collider;
  out.rigidbody = s.rigidbody;
  out.triangleIndex = h.triangleIndex;
  return out;
}

}  // namespace kv
