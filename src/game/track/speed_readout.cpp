/*
 * Rewrites both texts on each Update from the chosen language's strings and the published speed,
 * so a change of either shows at the next Update; an unset text is skipped.
 */
#include "game/track/speed_readout.h"

#include <string>

#include "game/localization/strings.h"
#include "game/state/constant_init.h"
#include "platform/ui/widgets.h"

namespace kelvane {

void SpeedReadout::Reflect(kv::Fields<SpeedReadout>& f) {
  f.Add("captionText", &SpeedReadout::captionText).Add("valueText", &SpeedReadout::valueText);
}

void SpeedReadout::Update() {
  if (captionText) captionText->text = ConstantStrings::SPEED;
  if (valueText) valueText->text = std::to_string(Constant_Init::playerCarSpeed) + " " + ConstantStrings::KM_HR;
}

KV_REGISTER_COMPONENT(SpeedReadout)

}  // namespace kelvane
