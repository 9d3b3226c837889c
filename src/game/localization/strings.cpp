#include "game/localization/strings.h"

namespace kelvane {

void ConstantStrings::Reset() {
  WRONG_WAY = "Wrong Way";
  LOADING = "Loading";
  Loading_Text = "Loading...";
  TimeBonus = "+5Sec";
}

void Constant_Strings::Reset() {
  POSITION = "Pos";
  MINS.clear();
  SECS.clear();
  MONOSECS.clear();
}

}  // namespace kelvane
