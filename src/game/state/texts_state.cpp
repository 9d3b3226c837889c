/*
 * Restores the string tables by expanding the same lists that declare them, so an entry added to a
 * list is reset without further code here.
 */
#include "game/state/texts_state.h"

namespace kelvane {

void ConstantStringsTable::Reset() {
#define KELVANE_RESET(name, english, initial) name = initial;
  KELVANE_CONSTANT_STRINGS(KELVANE_RESET)
#undef KELVANE_RESET
  Loading_Text = "Loading...";
  TimeBonus = "+5Sec";
  ScreenTexts::Reset();
  // Has to follow the list expansion, because Rebuild reads strings restored there.
  ConstantScript::Rebuild();
}

void ScreenTexts::Reset() {
#define KELVANE_RESET(name, english) name = english;
  KELVANE_SCREEN_TEXTS(KELVANE_RESET)
#undef KELVANE_RESET
}

void Constant_StringsTable::Reset() {
#define KELVANE_RESET(name, english) name = english;
  KELVANE_LEGACY_STRINGS(KELVANE_RESET)
#undef KELVANE_RESET
}

void ConstantScript::Rebuild() {
  // The added space turns "TimeUp " into " TimeUp "; the order must match the positions in the
  // declaration.
  Texts = {" " + ConstantStringsTable::LevelCompleted, " " + ConstantStringsTable::TimeUp,
           " " + ConstantStringsTable::GameOver, " " + ConstantStringsTable::Pause_String};
  TextsA = {" " + ConstantStringsTable::crashed, " " + ConstantStringsTable::ParkedSuccessfully};
}

void ResetTextsState() {
  ConstantStringsTable::Reset();  // ScreenTexts and ConstantScript with it
  Constant_StringsTable::Reset();
  legacy::TextsState::Reset();
}

}  // namespace kelvane
