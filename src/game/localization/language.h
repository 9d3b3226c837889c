// The eight languages, their sets of texts and the choice of language.
//
// Index: 0 English, 1 French, 2 German, 3 Danish, 4 Dutch, 5 Italian,
// 6 Spanish, 7 Portuguese ("SelectedLang" stores it). The English set is the
// tables' own English; the other seven are translation data in
// assets/locales/<code>.json, each with every entry of ConstantStrings (but
// Loading_Text and TimeBonus) and of ScreenTexts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {
class Store;
struct TextTable;
}  // namespace kv

namespace kelvane {

inline constexpr int kLanguageCount = 8;

const char* LanguageCode(int index);  // "en", "fr", ...; "" outside 0..7
const char* LanguageName(int index);  // the language's own name: "Français"

// The index of a device language tag ("fr-ca", "de-at"), compared exactly;
// -1 when it is not one of the game's tags (the bare "de" is not).
int DeviceLanguageIndex(std::string_view tag);

// Copies language set `lang` into ConstantStrings and ScreenTexts. False,
// changing nothing, for an index outside 0..7 or a set that cannot be read
// (logged, naming the file and entry).
bool ApplyLanguageSet(int lang);

// The language start-up: the stored choice, or with none (-1) the device
// language written by the platform layer (unmatched: `index` stays); then
// that set is applied and ConstantScript rebuilt. `index` is
// Constant_Init::SelectLanguage or Constant_Init::selectedLang.
void LanguageStartUp(kv::Store& store, int32_t& index);

// The player's choice: both index fields, the set, "SelectedLang".
void ChooseLanguage(kv::Store& store, int lang);

// Grows each time a set is applied; a screen showing texts refreshes them
// when it changes.
int LanguageVersion();

// Reads and checks the data of set `lang` (1..7) under `contentRoot`. False
// with `error` set when the file is broken, lacks an entry or has an unknown one.
bool LoadLanguageSet(const std::string& contentRoot, int lang, kv::TextTable& out, std::string* error);

}  // namespace kelvane
