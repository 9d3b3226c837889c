// Where the bike sound meets the kit's bike controller: the one place that
// knows the controller's names. The wheels are the WheelColliders below the
// controller's Rigidbody; only grounded wheels slip.
#include <algorithm>
#include <cmath>

#include "game/vehicles/kit/car_audio.h"
#include "game/vehicles/kit/car_controller.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"

namespace kelvane {

bool ReadBikeController(kv::GameObject& bike, EngineSoundInput& out) {
  const CarController* cc = bike.GetComponentInParent<CarController>();
  if (!cc) return false;
  out.speed = cc->CurrentSpeed;
  out.topSpeed = cc->MaxSpeed > 0 ? cc->MaxSpeed : cc->topSpeed;  // a knocked-down bike has MaxSpeed 0
  out.revs = cc->Revs;
  out.throttle = cc->AccelInput;
  out.forwardSlip = 0;
  out.sidewaysSlip = 0;
  kv::WheelHit hit;
  for (const kv::WheelCollider* wheel : cc->wheels()) {
    if (!wheel->isActiveAndEnabled() || !wheel->GetGroundHit(hit)) continue;
    out.forwardSlip = std::max(out.forwardSlip, std::fabs(hit.forwardSlip));
    out.sidewaysSlip = std::max(out.sidewaysSlip, std::fabs(hit.sidewaysSlip));
  }
  return true;
}

}  // namespace kelvane
