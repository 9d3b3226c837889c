// Private to the physics module: turns Bullet's contact manifolds after a
// step into enter/stay/exit events. Pairs are keyed by the creation serials
// of their two bodies, so the order of events never depends on Bullet's
// internal ordering, and a removed body's pairs still exit cleanly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/physics_types.h"
#include "platform/physics/slot_map.h"

class btDispatcher;

namespace kv::phys {

struct BodyRecord;

class ContactTracker {
 public:
  // Reads every manifold, compares with the previous step and replaces `out`
  // with this step's events, sorted by (self serial, other serial).
  void Update(btDispatcher& dispatcher, float contactOffset,
              const SlotMap<BodyRecord, BodyId>& bodies, std::vector<ContactEvent>& out);

 private:
  // A touching pair this step, seen from its lower-serial body `a`.
  struct Sample {
    uint64_t key = 0;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    ContactKind kind = ContactKind::Collision;
    int colliderA = 0;
    int colliderB = 0;
    int pointCount = 0;
    ContactPoint points[kMaxContactPoints];
    Vec3 impulse{0.0f};  // received by a
  };
  struct PairState {
    uint64_t key = 0;
    BodyId a, b;
    uint64_t userA = 0, userB = 0;
    ContactKind kind = ContactKind::Collision;
    int colliderA = 0;  // kept for exit events
    int colliderB = 0;
  };

  void Gather(btDispatcher& dispatcher, float contactOffset);
  void Emit(const Sample* sample, const PairState& pair, ContactPhase phase,
            const SlotMap<BodyRecord, BodyId>& bodies);

  std::vector<Sample> samples_;
  std::vector<PairState> previous_;
  std::vector<PairState> current_;
  std::vector<std::pair<uint64_t, ContactEvent>> pending_;
};

}  // namespace kv::phys
