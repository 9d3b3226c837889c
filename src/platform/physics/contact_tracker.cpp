/*
 * Turns the contact manifolds left by a Bullet step into enter, stay and exit events, two per
 * touching pair, one for each body. Update drives it: Gather reduces the manifolds to one sample
 * per body pair sorted by key, a merge against the previous step's pairs picks the phase, and Emit
 * queues both views for a final sort. The pair list kept between calls is the only state that
 * carries over, so Update has to run once after every step or phases are missed.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/physics/bullet_math.h"
#include "platform/physics/world_impl.h"

namespace kv::phys {
namespace {

// The lower serial fills the high half, so keys sort by the first body and then the second:
// serials 3 and 7 give 0x0000000300000007.
uint64_t PairKey(uint32_t lo, uint32_t hi) { return (uint64_t{lo} << 32) | hi; }
// The same pair seen from the other body: (3, 7) becomes (7, 3).
uint64_t SwapKey(uint64_t key) { return (key << 32) | (key >> 32); }

// Collider of a body from a contact point's shape index: compound children
// report their child index, everything else has a single collider.
int ColliderIndex(const BodyRecord& r, int index) {
  // For a body with a single collider the index may mean something else, such as a triangle, so it
  // is ignored and 0 is used.
  return (r.colliders.size() > 1 && index >= 0 && static_cast<size_t>(index) < r.colliders.size()) ? index : 0;
}

Vec3 CurrentVelocity(const SlotMap<BodyRecord, BodyId>& bodies, BodyId id) {
  const BodyRecord* r = bodies.Get(id);
  // A body that was removed or taken out of the world counts as standing still, so exit events can
  // still be built for it.
  if (!r || !r->inWorld) return Vec3(0.0f);
  return ToKv(r->body->getLinearVelocity());
}

}  // namespace

void ContactTracker::Gather(btDispatcher& dispatcher, float contactOffset) {
  samples_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    BodyRecord* r0 = RecordOf(m->getBody0());
    BodyRecord* r1 = RecordOf(m->getBody1());
    // Objects without a record are not ours to report.
    if (!r0 || !r1 || r0 == r1) continue;

    // Triggers report real overlap only; solid pairs count as touching
    // within the contact offset, so resting bodies do not flicker.
    const bool trigger = r0->isTrigger || r1->isTrigger;
    const float threshold = trigger ? 0.0f : contactOffset;
    // Bullet may list the two bodies in either order. With serials 9 and 4, flip is true and body
    // 4 becomes a, so the key is the same in every step.
    const bool flip = r1->serial < r0->serial;
    Sample s;
    s.a = flip ? r1 : r0;
    s.b = flip ? r0 : r1;
    s.key = PairKey(s.a->serial, s.b->serial);
    s.kind = trigger ? ContactKind::Trigger : ContactKind::Collision;
    bool touching = false;
    btVector3 impulse(0, 0, 0);
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > threshold) continue;
      if (!touching) {
        // The collider pair comes from the first point that really touches, as earlier points may
        // lie beyond the threshold.
        s.colliderA = ColliderIndex(*s.a, flip ? p.m_index1 : p.m_index0);
        s.colliderB = ColliderIndex(*s.b, flip ? p.m_index0 : p.m_index1);
      }
      touching = true;
      // Trigger samples carry no points and no impulse, so one overlapping point settles it.
      if (trigger) break;
      // Bullet's normal points from body1 to body0; turn it towards `a`.
      const btVector3 normal = flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      const btVector3 pointImpulse = normal * p.getAppliedImpulse();
      // Summed outside the point limit below, so the total stays complete when points are dropped.
      impulse += pointImpulse;
      if (s.pointCount < kMaxContactPoints) {
        ContactPoint& cp = s.points[s.pointCount++];
        cp.point = ToKv((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
        cp.normal = ToKv(normal);
        cp.impulse = ToKv(pointImpulse);
        cp.separation = p.getDistance();
      }
    }
    // Bullet also keeps manifolds for pairs that are merely close; those must not count as
    // contacts.
    if (!touching) continue;
    s.impulse = ToKv(impulse);
    samples_.push_back(s);
  }

  // Compound bodies give one manifold per child pair: fold them into one
  // sample per body pair, keeping Bullet's manifold order for the points.
  std::stable_sort(samples_.begin(), samples_.end(),
                   [](const Sample& x, const Sample& y) { return x.key < y.key; });
  size_t out = 0;
  for (size_t i = 0; i < samples_.size(); ++i) {
    // Compacts in place; out never passes i, so no unread sample is overwritten. Keys 5, 5, 8
    // leave two samples, the first holding the points and impulses of both fives and the collider
    // indices of its first manifold.
    if (out > 0 && samples_[out - 1].key == samples_[i].key) {
      Sample& into = samples_[out - 1];
      const Sample& from = samples_[i];
      for (int k = 0; k < from.pointCount && into.pointCount < kMaxContactPoints; ++k) {
        into.points[into.pointCount++] = from.points[k];
      }
      into.impulse += from.impulse;
    } else {
      samples_[out++] = samples_[i];
    }
  }
  samples_.resize(out);
}

// Queues one event for each side of the pair. The sample is null for exits, where no contact data
// exists and only the stored pair state is left to report.
void ContactTracker::Emit(const Sample* sample, const PairState& pair, ContactPhase phase,
                          const SlotMap<BodyRecord, BodyId>& bodies) {
  ContactEvent a;
  a.kind = pair.kind;
  a.phase = phase;
  a.self = pair.a;
  a.other = pair.b;
  a.selfUserId = pair.userA;
  a.otherUserId = pair.userB;
  a.selfCollider = pair.colliderA;
  a.otherCollider = pair.colliderB;
  if (sample) {
    // Velocities from before the step give the approach speed; the solver has already changed the
    // current ones.
    a.relativeVelocity = ToKv(sample->a->preStepVelocity - sample->b->preStepVelocity);
    a.totalImpulse = sample->impulse;
    a.pointCount = sample->pointCount;
    for (int i = 0; i < sample->pointCount; ++i) a.points[static_cast<size_t>(i)] = sample->points[i];
  } else {
    a.relativeVelocity = CurrentVelocity(bodies, pair.a) - CurrentVelocity(bodies, pair.b);
  }

  // The other side sees the same contact with normals and impulses flipped.
  ContactEvent b = a;
  b.self = pair.b;
  b.other = pair.a;
  b.selfUserId = pair.userB;
  b.otherUserId = pair.userA;
  b.selfCollider = pair.colliderB;
  b.otherCollider = pair.colliderA;
  b.relativeVelocity = -a.relativeVelocity;
  b.totalImpulse = -a.totalImpulse;
  for (int i = 0; i < b.pointCount; ++i) {
    ContactPoint& p = b.points[static_cast<size_t>(i)];
    p.normal = -p.normal;
    p.impulse = -p.impulse;
  }
  pending_.emplace_back(pair.key, a);
  pending_.emplace_back(SwapKey(pair.key), b);
}

void ContactTracker::Update(btDispatcher& dispatcher, float contactOffset,
                            const SlotMap<BodyRecord, BodyId>& bodies,
                            std::vector<ContactEvent>& out) {
  Gather(dispatcher, contactOffset);
  current_.clear();
  pending_.clear();
  for (const Sample& s : samples_) {
    // Samples point straight at body records and serve this call only, while the pair state keeps
    // ids that can be looked up after a body is gone. It is filled in sample order, so one index
    // fits both lists.
    current_.push_back(
        PairState{s.key, s.a->id, s.b->id, s.a->userId, s.b->userId, s.kind, s.colliderA, s.colliderB});
  }

  // Both lists are sorted by key: one merge pass finds enters, stays, exits.
  size_t p = 0;
  // With previous keys 1, 3 and current keys 2, 3, the merge gives exit 1, enter 2, stay 3.
  size_t c = 0;
  while (p < previous_.size() || c < current_.size()) {
    if (c < current_.size() && (p == previous_.size() || current_[c].key < previous_[p].key)) {
      Emit(&samples_[c], current_[c], ContactPhase::Enter, bodies);
      ++c;
    } else if (p < previous_.size() && (c == current_.size() || previous_[p].key < current_[c].key)) {
      Emit(nullptr, previous_[p], ContactPhase::Exit, bodies);
      ++p;
    } else {
      Emit(&samples_[c], current_[c], ContactPhase::Stay, bodies);
      ++p;
      ++c;
    }
  }

  // Each key occurs once, so the sort needs no stability. Pairs (1, 3) and (2, 3) come out as (1,
  // 3), (2, 3), (3, 1), (3, 2).
  std::sort(pending_.begin(), pending_.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  out.clear();
  out.reserve(pending_.size());
  for (auto& [key, event] : pending_) out.push_back(event);
  // This step's pairs become the baseline for the next call; the swapped-out list is cleared there
  // and its memory reused.
  previous_.swap(current_);
}

}  // namespace kv::phys
