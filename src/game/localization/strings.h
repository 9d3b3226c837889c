// The string tables every screen reads its texts from.
//
//   ConstantStrings   the current screens' table; follows the chosen language
//   ScreenTexts       the menus' and overlay's own captions (play, settings,
//                     music...); follows the language with it
//   Constant_Strings  the legacy screens' table, English only; it also carries
//                     the race timer's live minutes, seconds and hundredths
//   ConstantScript    texts derived from ConstantStrings, and the sound keys
//
// The tables' entries are listed once, with their texts, in
// game/state/texts_state.h; the language sets are in language.h.
#pragma once

#include <string>
#include <string_view>

#include "game/state/texts_state.h"

namespace kelvane {

struct ConstantStrings : ConstantStringsTable {
  // Applies the language set `lang` (0..7) to this table and to ScreenTexts;
  // any other index changes nothing.
  static void setLanguageStrings(int lang);
  // Maps the stored device language tag to Constant_Init::SelectLanguage.
  static void setSystemLanguage();
};

// The legacy screens' table: English texts, set once.
struct Constant_Strings : Constant_StringsTable {
  // The legacy screens' entry points: they fill ConstantStrings, as the
  // current screens' do, and leave this table as it is.
  static void setLanguageStrings(int lang);
  // Maps the stored device language tag to Constant_Init::selectedLang.
  static void setSystemLanguage();
};

// The live text of an entry of ConstantStrings or ScreenTexts by name; null
// for an unknown name.
const std::string* FindText(std::string_view name);

}  // namespace kelvane
