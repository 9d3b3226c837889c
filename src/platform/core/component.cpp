/*
 * Connects a component to its object and world: lookups go through the owning object, and
 * coroutines are registered with the world under this component. The owner pointer is set when the
 * component is added, so none of this may be used from a constructor.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kv {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const Time& Component::time() const { return object_->world().time(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && !destroyed_; }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // While the object is still being built or is inactive, only the flag is recorded; activation of
  // the object comes later and is a separate step.
  if (!object_->live_ || !object_->activeInHierarchy() || destroyed_) return;
  if (on) {
    world().ActivateComponent(*this);
  } else {
    world().DeactivateComponent(*this);
  }
}

RoutineId Component::StartCoroutine(Routine r) { return world().StartRoutine(this, std::move(r)); }
void Component::StopCoroutine(RoutineId id) { world().StopRoutine(id); }
void Component::StopAllCoroutines() { world().StopRoutines(this); }

}  // namespace kv
