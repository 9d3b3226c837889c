// The race HUD's speed readout: the caption ("Speed") and the shown speed
// of the player's bike (three times its speed in world units per second,
// as the bike control publishes it) with its unit ("km/hr"), both in the
// chosen language.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
}

namespace kelvane {

class SpeedReadout : public kv::Component {
  KV_COMPONENT(SpeedReadout)
 public:
  kv::Text* captionText = nullptr;  // shows ConstantStrings::SPEED
  kv::Text* valueText = nullptr;    // shows the speed and ConstantStrings::KM_HR

  static void Reflect(kv::Fields<SpeedReadout>& f);
  void Update() override;
};

}  // namespace kelvane
