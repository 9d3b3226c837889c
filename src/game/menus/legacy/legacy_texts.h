// The texts the classic screens show, in one place: the legacy table's
// entries (the classic main menu) and the few entries of the current table
// they share (level, area and loading captions, the help lines). The screens
// read them here, so the language they follow is decided in one spot.
#pragma once

#include <string>
#include <string_view>

#include "game/state/texts_state.h"

namespace kv {
class World;
}

namespace kelvane::legacy {

// legacy::Texts (game/state/texts_state.h) are filled from the game's
// tables: the legacy entries from Constant_Strings in English and from
// assets/locales/legacy/<code>.json in the other seven languages (section
// "Constant_Strings", and "ClassicTexts" for the classic screens' own
// captions); the shared entries from ConstantStrings.

// The texts in the language applied last (English until one is applied).
const Texts& Current();
// Applies the language of index 0..7 to the game's texts, the classic
// screens' included (not stored); any other index changes nothing.
void ApplyLanguage(int language);
// The player's choice: both language indices, the texts, "SelectedLang".
void Choose(kv::World& world, int language);
// The language at start-up: the player's stored choice, else the device's.
int StartUpLanguage(kv::World& world);
// Grows by one every time a language is applied (captions refresh on it).
int Version();
// An entry of the texts by its name ("START_TEXT", "Level", ...); null when there is none.
const std::string* Find(const Texts& texts, std::string_view entry);

}  // namespace kelvane::legacy
