// The vehicle kit's own on-screen steering buttons: like AxisTouchButton111
// (a held button drives its axis towards its value, the pair drifts back to
// the centre at half speed), with the game's two changes: the picture shows
// only while the race is neither paused nor over, and once the race has
// ended the buttons hide their whole group.
#pragma once

#include "game/race/kit_buttons.h"

namespace kelvane {

class AxisTouchButton : public AxisTouchButton111 {
  KV_COMPONENT(AxisTouchButton)
 public:
  static void Reflect(kv::Fields<AxisTouchButton>& f);
  void OnUpdate() override;
  void LateUpdate() override;
};

}  // namespace kelvane
