/*
 * Returns the menus' and race screen's shared values to their start-up state, holder by holder.
 */
#include "game/state/screen_state.h"

namespace kelvane {

void ResetScreenState() {
  ScreenStatus::Reset();
  ParticlePoses::Reset();
  ButtonListenerState::Reset();
  // The button families keep separate counters, one template instance each.
  KitButtonListenerState::Reset();
  AkButtonListenerState::Reset();
  AdjustGUIState::Reset();
  SelectAeraScriptState::Reset();
  LevelOpeningScriptState::Reset();
  ChangeSceneState::Reset();
  HelpScreenState::Reset();
  FlowViewState::Reset();
  FirstScreenState::Reset();
}

}  // namespace kelvane
