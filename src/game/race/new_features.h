// A level's race mode: sets the mode flags, shows the mode's title and the
// level number, picks and stacks the HUD texts and shows or hides the jump
// button.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

enum class SelectLevelName { oneOnOne = 0, fivePlayerRace = 1, knockOutRace = 2, NitroBoost = 3, TimeTrial = 4, ObstacleJumpRace = 5 };

// The title shown for a mode, in the chosen language; null outside the table.
const std::string* ModeTitle(SelectLevelName mode);

class NewFeatures : public kv::Component, public NewFeaturesState {
  KV_COMPONENT(NewFeatures)
 public:
  SelectLevelName selectLevelName = SelectLevelName::fivePlayerRace;
  bool jumpButton = false;        // show the on-screen jump button
  bool display_knockOut = false;  // show the knock-out counter text
  bool display_Time = false;      // show the time text
  bool display_Position = true;   // show the position text
  std::array<float, 4> pos{};     // unused

  static void Reflect(kv::Fields<NewFeatures>& f);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  kv::Routine ShowLevelNumber();
  // The race's own clock for the time text, hundredths of a second.
  int32_t RaceClock();
  int32_t clock_ = 0;
};

}  // namespace kelvane
