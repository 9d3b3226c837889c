/*
 * Replaces the contents of the string tables with one language's texts, in place, and keeps the
 * version number that tells screens to re-read them. English comes from the compiled lists;
 * another set goes from its JSON file through LoadLanguageSet, which demands an exact match with
 * the tables, into a cache and from there into the live strings. Start-up and the player's choice
 * both settle the index first, then apply the set, then rebuild ConstantScript, whose texts derive
 * from the strings just replaced.
 */
#include "game/localization/language.h"

#include <array>
#include <map>
#include <memory>
#include <utility>

#include "game/localization/strings.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/content/text_table.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

namespace kelvane {
namespace {

struct Language {
  const char* code;
  const char* name;
};
// The position in this array is the language index that the store keeps and DeviceLanguageIndex
// returns, so reordering would change the meaning of saved choices; the code also names the JSON
// file.
constexpr std::array<Language, kLanguageCount> kLanguages{{{"en", "English"},
                                                           {"fr", "Français"},
                                                           {"de", "Deutsch"},
                                                           {"da", "Dansk"},
                                                           {"nl", "Nederlands"},
                                                           {"it", "Italiano"},
                                                           {"es", "Español"},
                                                           {"pt", "Português"}}};

int gVersion = 0;

// The English set: the tables' own English texts.
void ApplyEnglish() {
#define KELVANE_ENGLISH(name, english, initial) ConstantStrings::name = english;
  KELVANE_CONSTANT_STRINGS(KELVANE_ENGLISH)
#undef KELVANE_ENGLISH
  ScreenTexts::Reset();
}

// Sets read once per content folder and language.
std::map<std::pair<std::string, int>, kv::TextTable>& Cache() {
  // Entries are never erased, so a file edited after its first use is not read again in this run;
  // a failed load adds nothing and is tried anew next time.
  static std::map<std::pair<std::string, int>, kv::TextTable> cache;
  return cache;
}

// Hands `f` the section, the name and the live string itself by reference, so one walk serves both
// the checks and the overwriting.
template <class F>
void ForEachEntry(F&& f) {
#define KELVANE_ENTRY(name, english, initial) f("ConstantStrings", #name, ConstantStrings::name);
  KELVANE_CONSTANT_STRINGS(KELVANE_ENTRY)
#undef KELVANE_ENTRY
#define KELVANE_ENTRY(name, english) f("ScreenTexts", #name, ScreenTexts::name);
  KELVANE_SCREEN_TEXTS(KELVANE_ENTRY)
#undef KELVANE_ENTRY
}

}  // namespace

const char* LanguageCode(int index) { return index >= 0 && index < kLanguageCount ? kLanguages[index].code : ""; }
const char* LanguageName(int index) { return index >= 0 && index < kLanguageCount ? kLanguages[index].name : ""; }

// Case counts, and a tag must be listed in full: "en" gives 0, but "en-us" gives -1.
int DeviceLanguageIndex(std::string_view tag) {
  static const std::map<std::string_view, int> tags = {
      {"en", 0},    {"fr", 1},    {"fr-fr", 1}, {"fr-ca", 1}, {"fr-ch", 1}, {"fr-lu", 1}, {"fr-be", 1},
      {"de-de", 2}, {"de-at", 2}, {"de-li", 2}, {"de-lu", 2}, {"de-ch", 2}, {"da", 3},    {"nl", 4},
      {"nl-nl", 4}, {"nl-be", 4}, {"it", 5},    {"it-it", 5}, {"it-ch", 5}, {"es", 6},    {"es-es", 6},
      {"pt", 7},    {"pt-pt", 7}, {"pt-br", 7}};
  auto it = tags.find(tag);
  return it == tags.end() ? -1 : it->second;
}

bool LoadLanguageSet(const std::string& contentRoot, int lang, kv::TextTable& out, std::string* error) {
  if (lang < 1 || lang >= kLanguageCount) {
    if (error) *error = "no language set " + std::to_string(lang);
    return false;
  }
  const std::string file = std::string("locales/") + LanguageCode(lang) + ".json";
  kv::TextTable table;
  std::string why;
  if (!kv::LoadTextTable(contentRoot + "/" + file, table, &why)) {
    if (error) *error = why;
    return false;
  }
  std::string problem;
  std::map<std::string, int> known;
  // The walk goes on after a problem is found, because it also gathers the section names that the
  // second pass checks against; only the first problem is kept.
  ForEachEntry([&](const char* section, const char* name, std::string&) {
    ++known[section];
    const auto s = table.sections.find(section);
    if (problem.empty() && (s == table.sections.end() || !s->second.count(name)))
      problem = file + ": " + section + "." + name + ": missing";
  });
  for (const auto& [section, entries] : table.sections) {
    if (!problem.empty()) break;
    if (section.empty()) continue;  // the file's own notes (its language's name)
    if (!known.count(section)) {
      problem = file + ": " + section + ": no such table (want ConstantStrings or ScreenTexts)";
      break;
    }
    for (const auto& [name, text] : entries) {
      // FindText searches both tables at once and also knows Loading_Text and TimeBonus, so the
      // walk must confirm that the name is listed under this very section.
      const std::string* live = FindText(name);
      bool inSection = false;
      ForEachEntry([&](const char* s, const char* n, std::string&) { inSection |= section == s && name == n; });
      if (!live || !inSection) {
        problem = file + ": " + section + "." + name + ": no such entry";
        break;
      }
    }
  }
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  // `out` is written only here, so a refused file leaves the caller's table as it was.
  out = std::move(table);
  return true;
}

bool ApplyLanguageSet(int lang) {
  if (lang < 0 || lang >= kLanguageCount) return false;
  if (lang == 0) {
    ApplyEnglish();
    ++gVersion;
    return true;
  }
  kv::World* w = kv::World::Current();
  const std::string root = w ? w->scenes().contentRoot() : std::string();
  auto key = std::make_pair(root, lang);
  auto it = Cache().find(key);
  if (it == Cache().end()) {
    kv::TextTable table;
    std::string error;
    if (!LoadLanguageSet(root, lang, table, &error)) {
      // A broken translation file is a content error like any other: the run ends with it.
      const std::string line = "language " + std::string(LanguageCode(lang)) + " not applied: " + error;
      if (w) w->ReportContentError(line);
      else kv::Log(line);
      return false;
    }
    it = Cache().emplace(key, std::move(table)).first;
  }
  const kv::TextTable& t = it->second;
  // at() finds each entry because LoadLanguageSet refuses a table that lacks one. Assigning into
  // the live strings keeps pointers from FindText valid.
  ForEachEntry([&](const char* section, const char* name, std::string& live) { live = t.sections.at(section).at(name); });
  ++gVersion;
  return true;
}

void LanguageStartUp(kv::Store& store, int32_t& index) {
  const int stored = store.GetInt(keys::kSelectedLang, keys::kSelectedLangDefault);
  if (stored == keys::kSelectedLangDefault) {
    const int found = DeviceLanguageIndex(store.GetString(keys::kLanguage, keys::kLanguageDefault));
    if (found >= 0) index = found;
  } else {
    index = stored;
  }
  ApplyLanguageSet(index);
  ConstantScript::Rebuild();
}

void ChooseLanguage(kv::Store& store, int lang) {
  if (lang < 0 || lang >= kLanguageCount) return;
  Constant_Init::SelectLanguage = lang;
  Constant_Init::selectedLang = lang;
  ApplyLanguageSet(lang);
  ConstantScript::Rebuild();
  // Once stored, the choice outranks the device language at the next start-up.
  store.SetInt(keys::kSelectedLang, lang);
}

int LanguageVersion() { return gVersion; }

}  // namespace kelvane
