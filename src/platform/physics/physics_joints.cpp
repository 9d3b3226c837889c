// Springs between two bodies or a body and a world point. They are plain
// forces added before each step (explicit: keep spring * dt² / mass well
// below 1), with no force while the length is inside [min, max].
#include <algorithm>

#include "platform/core/log.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// World position of a body-local anchor.
btVector3 AnchorWorld(const BodyRecord& r, const Vec3& local) {
  // Bullet puts a body's frame at its centre of mass, while anchors are given from the body
  // origin, so the offset is taken off first: anchor (0, 1, 0) with centre (0, 0.5, 0) becomes (0,
  // 0.5, 0) before the pose is applied.
  return r.body->getCenterOfMassTransform() * (ToBt(local) - r.centreOfMass);
}

}  // namespace

void World::Impl::ApplySprings() {
  springs.ForEach([&](SpringRecord& s) {
    const SpringDesc& d = s.desc;
    BodyRecord* a = Get(d.bodyA);
    BodyRecord* b = Get(d.bodyB);
    // A null b makes anchorB a world point. A spring whose body is out of the world stays
    // registered and only pauses.
    if (!a || !a->inWorld || (b && !b->inWorld)) return;
    const btVector3 pa = AnchorWorld(*a, d.anchorA);
    const btVector3 pb = b ? AnchorWorld(*b, d.anchorB) : ToBt(d.anchorB);
    const btVector3 delta = pb - pa;
    const btScalar length = delta.length();
    // Anchors this close give no usable direction, and the division below would blow up.
    if (length < 1e-6f) return;
    const btVector3 dir = delta / length;
    // The inner max keeps the bounds ordered, as std::clamp is undefined when low exceeds high.
    // With limits 1 and 3, length 5 gives stretch 2 (pull) and length 0.5 gives -0.5 (push).
    const btScalar target = std::clamp(length, d.minDistance, std::max(d.minDistance, d.maxDistance));
    const btScalar stretch = length - target;
    // Inside the range clamp returns length itself, so the exact test holds; damping is skipped
    // there too.
    if (stretch == 0.0f) return;
    const btVector3 ca = a->body->getCenterOfMassPosition();
    const btVector3 va = a->body->getVelocityInLocalPoint(pa - ca);
    const btVector3 vb = b ? b->body->getVelocityInLocalPoint(pb - b->body->getCenterOfMassPosition())
                           : btVector3(0, 0, 0);
    // The dot product is the rate at which the length grows, so the damper resists it. Spring 10,
    // stretch 2, damper 1 and a separating speed of 3 pull A towards B with 23.
    const btVector3 force = dir * (d.spring * stretch + d.damper * (vb - va).dot(dir));
    if (a->IsDynamic()) {
      a->body->applyForce(force, pa - ca);
      a->body->activate();
    }
    if (b && b->IsDynamic()) {
      b->body->applyForce(-force, pb - b->body->getCenterOfMassPosition());
      b->body->activate();
    }
  });
}

void World::Impl::RemoveSpringsOf(BodyId body) {
  // Ids are gathered first so that nothing is erased while ForEach is still walking the container.
  std::vector<JointId> doomed;
  springs.ForEach([&](SpringRecord& s) {
    if (s.desc.bodyA == body || s.desc.bodyB == body) doomed.push_back(s.id);
  });
  for (JointId id : doomed) springs.Erase(id);
}

JointId World::AddSpring(const SpringDesc& desc) {
  Impl& w = *impl_;
  w.Guard("AddSpring");
  // Only a bodyB whose IsValid() is false means a world point; a valid-looking id that finds no
  // body is refused.
  if (!w.Get(desc.bodyA) || (desc.bodyB.IsValid() && !w.Get(desc.bodyB)) || desc.bodyA == desc.bodyB) {
    Log("physics: a spring needs a valid body A and either a different body B or none");
    return {};
  }
  auto record = std::make_unique<SpringRecord>();
  record->desc = desc;
  record->desc.spring = std::max(desc.spring, 0.0f);
  record->desc.damper = std::max(desc.damper, 0.0f);
  record->desc.minDistance = std::max(desc.minDistance, 0.0f);
  return w.springs.Insert(std::move(record));
}

void World::RemoveSpring(JointId id) {
  impl_->Guard("RemoveSpring");
  impl_->springs.Erase(id);
}

bool World::IsValid(JointId id) const { return impl_->springs.Get(id) != nullptr; }

float World::SpringLength(JointId id) const {
  const SpringRecord* s = impl_->springs.Get(id);
  if (!s) return 0.0f;
  const BodyRecord* a = impl_->Get(s->desc.bodyA);
  const BodyRecord* b = impl_->Get(s->desc.bodyB);
  if (!a) return 0.0f;
  const btVector3 pb = b ? AnchorWorld(*b, s->desc.anchorB) : ToBt(s->desc.anchorB);
  return (pb - AnchorWorld(*a, s->desc.anchorA)).length();
}

}  // namespace kv::phys
