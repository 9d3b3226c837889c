/*
 * Keeps one shared Texts object filled for the current language. Fill starts from the tables
 * compiled into the game and, for languages 1 to 7, lays the entries of a JSON set over them when
 * that set is complete. The entry lists below drive the copying, the completeness check and the
 * lookup by name, so the three can't drift apart. Readers go through Current() or Version(), which
 * refill when the language version has moved on since the last fill.
 */
#include "game/menus/legacy/legacy_texts.h"

#include <map>
#include <optional>

#include "game/localization/language.h"
#include "game/localization/strings.h"
#include "game/state/constant_init.h"
#include "platform/content/text_table.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"

namespace kelvane::legacy {
namespace {

// Each name here must be a field of Texts, a member of Constant_Strings and a key in the
// "Constant_Strings" section of the JSON files. A name added here but not to a file makes that
// whole file be refused.
#define KELVANE_LEGACY_ENTRIES(X)                                                                                  \
  X(HELP1_TEXT) X(HELP2_TEXT) X(HELP3_TEXT) X(HELP1_TILT_TEXT) X(HELP2_TILT_TEXT) X(LOADING_TEXT) X(START_TEXT)     \
  X(HELP_TEXT) X(MOREAPPS_TEXT) X(SELECTCAR_TEXT) X(SELECTLANG_TEXT) X(SELECTTRACK_TEXT) X(TRACK1_TEXT)             \
  X(LANGUAGE_TEXT) X(SOUND_ON_OFF) X(NEXT_TEXT) X(LAP) X(TOUCHTOSTART_TEXT)
// These have no source in the compiled tables: without a JSON set they keep the values a new Texts
// starts with.
#define KELVANE_CLASSIC_ENTRIES(X) \
  X(BIKE_COLOUR) X(RIDER_COLOUR) X(AREAS) X(COVERS) X(BACK) X(STORE) X(TAP_TO_CONTINUE)
// These come from ConstantStrings and are not looked for in the JSON files.
#define KELVANE_SHARED_ENTRIES(X)                                                                                  \
  X(Level) X(SelectArea) X(Area) X(Loading_Text) X(selectLanguage) X(HelpText_1) X(HelpText_2) X(HelpText_5)      \
  X(HelpText_6)


// Map nodes don't move when others are added, so the pointers LegacySet hands out stay good as
// more languages are loaded.
std::map<std::pair<std::string, int>, kv::TextTable>& Cache() {
  static std::map<std::pair<std::string, int>, kv::TextTable> c;
  return c;
}

// The translation of the classic texts for `lang` (1..7), checked for every entry.
const kv::TextTable* LegacySet(int lang) {
  kv::World* w = kv::World::Current();
  const std::string root = w ? w->scenes().contentRoot() : std::string();
  const auto key = std::make_pair(root, lang);
  // Just complete tables reach the cache. A file that failed is read and logged again on the next
  // fill in that language.
  if (auto it = Cache().find(key); it != Cache().end()) return &it->second;
  const std::string file = root + "/locales/legacy/" + LanguageCode(lang) + ".json";
  kv::TextTable t;
  std::string error;
  if (!kv::LoadTextTable(file, t, &error)) {
    kv::Log("classic texts in " + std::string(LanguageCode(lang)) + " not applied: " + error);
    return nullptr;
  }
  // A missing section counts as a missing entry, so the log names the first entry that could not
  // be found.
  auto has = [&](const char* section, const char* name) {
    auto sec = t.sections.find(section);
    return sec != t.sections.end() && sec->second.count(name);
  };
// The return leaves LegacySet itself, so one missing entry rejects the whole file and no screen
// mixes two languages within these lists.
#define KELVANE_CHECK(section, name)                                                               \
  if (!has(section, #name)) {                                                                      \
    kv::Log("classic texts in " + std::string(LanguageCode(lang)) + " not applied: " + file + ": " + \
            section + "." #name ": missing");                                                      \
    return nullptr;                                                                                \
  }
#define KELVANE_CHECK_LEGACY(name) KELVANE_CHECK("Constant_Strings", name)
#define KELVANE_CHECK_CLASSIC(name) KELVANE_CHECK("ClassicTexts", name)
  KELVANE_LEGACY_ENTRIES(KELVANE_CHECK_LEGACY)
  KELVANE_CLASSIC_ENTRIES(KELVANE_CHECK_CLASSIC)
#undef KELVANE_CHECK_LEGACY
#undef KELVANE_CHECK_CLASSIC
#undef KELVANE_CHECK
  return &Cache().emplace(key, std::move(t)).first->second;
}

// Builds the texts in a local object and moves it in at the end. When the set can't be used, the
// legacy entries stay as Constant_Strings has them.
void Fill(int lang) {
  Texts t;
#define KELVANE_FROM_LEGACY(name) t.name = Constant_Strings::name;
  KELVANE_LEGACY_ENTRIES(KELVANE_FROM_LEGACY)
#undef KELVANE_FROM_LEGACY
#define KELVANE_FROM_SHARED(name) t.name = ConstantStrings::name;
  KELVANE_SHARED_ENTRIES(KELVANE_FROM_SHARED)
#undef KELVANE_FROM_SHARED
  if (lang >= 1 && lang < kLanguageCount)
    if (const kv::TextTable* set = LegacySet(lang)) {
      // at() throws on a missing key; the check in LegacySet has already ruled that out for both
      // sections.
      const auto& legacy = set->sections.at("Constant_Strings");
      const auto& classic = set->sections.at("ClassicTexts");
#define KELVANE_FROM_SET(name) t.name = legacy.at(#name);
      KELVANE_LEGACY_ENTRIES(KELVANE_FROM_SET)
#undef KELVANE_FROM_SET
#define KELVANE_FROM_SET(name) t.name = classic.at(#name);
      KELVANE_CLASSIC_ENTRIES(KELVANE_FROM_SET)
#undef KELVANE_FROM_SET
    }
  TextsState::texts = std::move(t);
  TextsState::language = lang;
  // Marks the texts as up to date; without it Current() would fill them again on each call.
  TextsState::seenVersion = LanguageVersion();
}

}  // namespace

// The reference is to the shared object, so a later refill changes the texts behind it.
const Texts& Current() {
  // A language chosen anywhere (the settings screen too) shows here at once.
  if (TextsState::seenVersion != LanguageVersion()) Fill(Constant_Init::SelectLanguage);
  return TextsState::texts;
}

void ApplyLanguage(int language) {
  if (language < 0 || language >= kLanguageCount) return;
  // Fill comes last because it copies ConstantStrings and notes the language version as they stand
  // at that moment.
  ApplyLanguageSet(language);
  ConstantScript::Rebuild();
  Fill(language);
}

void Choose(kv::World& world, int language) {
  if (language < 0 || language >= kLanguageCount) return;
  ChooseLanguage(world.store(), language);
  Fill(language);
}

int StartUpLanguage(kv::World& world) {
  int32_t index = Constant_Init::SelectLanguage;
  LanguageStartUp(world.store(), index);
  Fill(index);
  return index;
}

int Version() {
  // Refilling first means the number returned belongs to the texts a caller reads next, even when
  // the language was changed elsewhere.
  Current();
  return TextsState::seenVersion;
}

const std::string* Find(const Texts& t, std::string_view entry) {
  using M = std::string Texts::*;
  // Pointers to members let one table, built on the first call, serve any Texts object. The result
  // points into `t` and lives as long as it does. Names match by exact case: "Level" is found,
  // "level" is not.
  static const std::map<std::string_view, M> kEntries = {
#define KELVANE_ENTRY(name) {#name, &Texts::name},
      KELVANE_LEGACY_ENTRIES(KELVANE_ENTRY) KELVANE_CLASSIC_ENTRIES(KELVANE_ENTRY) KELVANE_SHARED_ENTRIES(KELVANE_ENTRY)
#undef KELVANE_ENTRY
  };
  auto it = kEntries.find(entry);
  return it == kEntries.end() ? nullptr : &(t.*(it->second));
}

}  // namespace kelvane::legacy
