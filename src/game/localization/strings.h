// The string tables the race screens read. ConstantStrings follows the
// chosen language; Constant_Strings is the legacy table, and also carries
// the race timer's live minutes, seconds and hundredths for the HUD.
// Only the entries the race screens use so far are here, with their
// starting (English) texts; the language sets fill the rest.
#pragma once

#include <string>

namespace kelvane {

struct ConstantStrings {
  static inline std::string WRONG_WAY = "Wrong Way";
  static inline std::string LOADING = "Loading";
  static inline std::string Loading_Text = "Loading...";
  static inline std::string TimeBonus = "+5Sec";
  static void Reset();
};

struct Constant_Strings {
  static inline std::string POSITION = "Pos";
  // The race timer's values (whole numbers as text; empty before a timed race).
  static inline std::string MINS;
  static inline std::string SECS;
  static inline std::string MONOSECS;
  static void Reset();
};

}  // namespace kelvane
