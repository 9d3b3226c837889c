// The language tables: the device-language table, the start-up choice, the
// eight sets as shipped, and broken translation files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "game/localization/language.h"
#include "game/localization/strings.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/content/text_table.h"
#include "platform/core/store.h"
#include "platform/runtime/device_language.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using namespace kelvane;

// Follows a language from the system locale to the texts on screen: a tag is mapped to an index,
// the index picks one of eight sets, and the set is written into the static text tables. The store
// links the steps, since it holds both the device's tag and the player's own choice, and start-up
// reads the two in a fixed order. The later tests apply the sets one after another and look for
// entries left in English, then feed the loader spoiled copies of the French file.
TEST(DeviceLanguage, TagsMapExactlyAndTheBareGermanTagStaysUnmatched) {
  const struct {
    const char* tag;
    // The whole tag is compared, case included, and -1 means no match. So "fr" gives 1 but "de"
    // gives -1, "da-dk" does not fall back to "da", and "DE-AT" is not taken for "de-at".
    int index;
  } cases[] = {{"en", 0},    {"fr", 1},    {"fr-ca", 1}, {"fr-be", 1}, {"de-de", 2}, {"de-at", 2}, {"de-ch", 2},
               {"de", -1},   {"da", 3},    {"da-dk", -1}, {"nl-be", 4}, {"it-ch", 5}, {"es", 6},    {"es-mx", -1},
               {"pt-br", 7}, {"DE-AT", -1}, {"default", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(DeviceLanguageIndex(c.tag), c.index) << c.tag;
}

TEST(DeviceLanguage, ThePlatformWritesTheSystemLocaleAsALowerCaseTag) {
  EXPECT_EQ(kv::LocaleTag("fr", "CA"), "fr-ca");
  EXPECT_EQ(kv::LocaleTag("de", ""), "de");
  // A region without a language gives no tag at all, not "-at".
  EXPECT_EQ(kv::LocaleTag("", "AT"), "");
  // SDL reads the locale from the environment on Linux.
  const char* oldLanguage = std::getenv("LANGUAGE");
  const char* oldLang = std::getenv("LANG");
  // Copied before the environment changes, because setenv and unsetenv may invalidate what getenv
  // returned. Afterwards the two pointers only tell whether a variable was set.
  const std::string keepLanguage = oldLanguage ? oldLanguage : "", keepLang = oldLang ? oldLang : "";
  // SDL looks at LANGUAGE as well as LANG, so a value from the machine running the test could add
  // locales of its own.
  unsetenv("LANGUAGE");
  setenv("LANG", "de_AT.UTF-8", 1);
  auto store = kv::MakeMemoryStore();
  kv::StoreDeviceLanguage(*store);
  // From "de_AT.UTF-8" the encoding is dropped, the underscore becomes a hyphen and the region is
  // lowered.
  EXPECT_EQ(store->GetString(keys::kLanguage, keys::kLanguageDefault), "de-at");
  if (oldLanguage) setenv("LANGUAGE", keepLanguage.c_str(), 1);
  // LANG was set above, so it has to be removed again if it was absent before. LANGUAGE was only
  // removed and needs no such branch.
  if (oldLang) setenv("LANG", keepLang.c_str(), 1); else unsetenv("LANG");
}

class LanguageTest : public WorldTest {};

TEST_F(LanguageTest, StartUpTakesTheStoredChoiceElseTheDeviceLanguage) {
  kv::Store& s = world.store();
  // Before any set: the tables' first texts.
  EXPECT_EQ(ConstantStrings::LEVEL_LOCKED, "df: Level Locked!");

  int32_t index = 0;
  LanguageStartUp(s, index);  // no device language: English
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ConstantStrings::LEVEL_LOCKED, "Stage Locked!");
  EXPECT_FALSE(s.HasKey(keys::kSelectedLang)) << "only a choice stores the language";

  s.SetString(keys::kLanguage, "de-at");
  LanguageStartUp(s, index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ConstantStrings::LAP, "Runde");
  EXPECT_EQ(ScreenTexts::PLAY, "Spielen");

  // The call writes through this variable, and the case before left 2 in it.
  index = 0;
  s.SetString(keys::kLanguage, "de");
  LanguageStartUp(s, index);
  EXPECT_EQ(index, 0);
  // The tables still held German, so "Lap" shows that an unmatched tag applies the English set
  // anew and does not just leave the last one standing.
  EXPECT_EQ(ConstantStrings::LAP, "Lap");

  s.SetString(keys::kLanguage, "fr");
  // The device's "fr" alone would give 1; the stored choice of 4 goes first.
  s.SetInt(keys::kSelectedLang, 4);
  LanguageStartUp(s, index);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(ConstantStrings::WINNER, "Winnaar");
  // This text is put together from another entry, so it has to be rebuilt whenever a set is
  // applied.
  EXPECT_EQ(ConstantScript::Texts[0], " " + ConstantStrings::LevelCompleted);

  // An index outside the eight changes nothing.
  EXPECT_FALSE(ApplyLanguageSet(8));
  EXPECT_FALSE(ApplyLanguageSet(-1));
  EXPECT_EQ(ConstantStrings::WINNER, "Winnaar");
}

// Unlike start-up, which leaves the choice's key unwritten, choosing stores the index, sets the
// fields and changes the texts in one call.
TEST_F(LanguageTest, AChoiceIsStoredAndSetsBothIndexFields) {
  ChooseLanguage(world.store(), 3);
  EXPECT_EQ(world.store().GetInt(keys::kSelectedLang, -1), 3);
  EXPECT_EQ(Constant_Init::SelectLanguage, 3);
  EXPECT_EQ(Constant_Init::selectedLang, 3);
  EXPECT_EQ(ConstantStrings::PREVIOUS_BEST_TIME, "Tidligere rekord");
  EXPECT_EQ(Constant_Strings::LAP, "Lap") << "the legacy table keeps its English";
}

// The sets as shipped: every entry translated (but the ones kept in English
// and names), the entries that stand as they are, the lap mended.
TEST_F(LanguageTest, EverySetTranslatesEveryEntry) {
  std::map<std::string, std::string> english;
// Each list macro calls the macro it is given once per entry, so the map follows the tables
// without a second list to maintain. Both tables share the one map, keyed by the bare name.
#define KELVANE_EN(name, en, initial) english[#name] = en;
  KELVANE_CONSTANT_STRINGS(KELVANE_EN)
#undef KELVANE_EN
#define KELVANE_EN(name, en) english[#name] = en;
  KELVANE_SCREEN_TEXTS(KELVANE_EN)
#undef KELVANE_EN
  const std::set<std::string> keptInEnglish = {"crashed", "TimeUp"};
  // Starts at 1: set 0 is English and would fail the comparison with itself. It is checked at the
  // end.
  for (int lang = 1; lang < kLanguageCount; ++lang) {
    SCOPED_TRACE(LanguageCode(lang));
    ASSERT_TRUE(ApplyLanguageSet(lang));
    for (const auto& [name, en] : english) {
      const std::string& text = *FindText(name);
      EXPECT_FALSE(text.empty()) << name;
      if (keptInEnglish.count(name)) EXPECT_EQ(text, en) << name;
      else EXPECT_NE(text, en) << name << " is not translated";
    }
    EXPECT_EQ(ConstantStrings::Loading_Text, "Loading...");
    EXPECT_EQ(ConstantStrings::TimeBonus, "+5Sec");
  }
  // Differing from English does not prove the right language: Italian texts under the Spanish
  // index would pass the loop above. These exact samples tie each index to its own language.
  const struct {
    int lang;
    const char *winner, *lap, *nextLevel, *locked;
  } telling[] = {{1, "Lauréat", "Tour", "Prochain niveau", "stade verrouillé!"},
                 {2, "Gewinner", "Runde", "Nächste Stufe", "Bühne gesperrt!"},
                 {3, "vinder", "Omgang", "næste \nniveau", "stadium låst!"},
                 {4, "Winnaar", "Ronde", "Volgende niveau", "stadium op slot!"},
                 {5, "Vincitore", "Giro", "livello successivo", "stage bloccato!"},
                 {6, "Ganador", "LAP", "siguiente nivel", "etapa cerrada!"},
                 {7, "Vencedor", "Volta", "Próximo \nNível", "fase bloqueado!"}};
  for (const auto& t : telling) {
    ASSERT_TRUE(ApplyLanguageSet(t.lang));
    EXPECT_EQ(ConstantStrings::WINNER, t.winner);
    // The Spanish "LAP" differs from the English "Lap" only in case, which is enough for the
    // comparison in the loop.
    EXPECT_EQ(ConstantStrings::LAP, t.lap);
    EXPECT_EQ(ConstantStrings::NEXT_LEVEL, t.nextLevel);
    EXPECT_EQ(ConstantStrings::LEVEL_LOCKED, t.locked);
  }
  ASSERT_TRUE(ApplyLanguageSet(2));
  EXPECT_EQ(ConstantStrings::COMPLETE_PREVIOUS, "vervollständigen vorherigen Stufen, \ndiese Phase zu entsperren.");
  // Going back to English after the other sets shows that no entry keeps a foreign text.
  ASSERT_TRUE(ApplyLanguageSet(0));
  for (const auto& [name, en] : english) EXPECT_EQ(*FindText(name), en) << name;
}

// A broken translation file is refused naming the file and the entry; the
// texts stay as they were.
TEST_F(LanguageTest, ABrokenSetIsRefusedNamingTheEntry) {
  const TempDir folder("locales");
  const std::string& root = folder.path();
  std::filesystem::create_directories(root + "/locales");
  kv::TextTable fr;
  // Every case starts from the shipped French set, so the entry it spoils is the only fault in the
  // file.
  ASSERT_TRUE(kv::LoadTextTable(AssetDir() + "/locales/fr.json", fr, nullptr));
  auto write = [&](const kv::TextTable& t) {
    std::ofstream out(root + "/locales/fr.json");
    out << "{";
    bool firstSection = true;
    for (const auto& [section, entries] : t.sections) {
      if (section.empty()) continue;
      out << (firstSection ? "" : ",") << "\"" << section << "\": {";
      // Cleared only once a section is written, so a skipped one leaves no stray comma in the
      // JSON.
      firstSection = false;
      bool first = true;
      for (const auto& [k, v] : entries) {
        std::string escaped;
        // Texts contain line breaks and may contain quotes, and neither may stand bare inside a
        // JSON string.
        for (char c : v) escaped += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
        out << (first ? "" : ",") << "\"" << k << "\": \"" << escaped << "\"";
        first = false;
      }
      out << "}";
    }
    out << "}";
  };
  const struct {
    const char* what;
    std::function<void(kv::TextTable&)> spoil;
    // The expected part of the error: file, section, entry, reason. "LAP" is a known name, but not
    // in ScreenTexts, so entries are checked section by section.
    const char* message;
  } cases[] = {
      {"missing", [](kv::TextTable& t) { t.sections["ConstantStrings"].erase("LAP"); },
       "locales/fr.json: ConstantStrings.LAP: missing"},
      {"unknown", [](kv::TextTable& t) { t.sections["ScreenTexts"]["PLAYY"] = "x"; },
       "locales/fr.json: ScreenTexts.PLAYY: no such entry"},
      {"misplaced", [](kv::TextTable& t) { t.sections["ScreenTexts"]["LAP"] = "x"; },
       "locales/fr.json: ScreenTexts.LAP: no such entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy each time, or the faults would add up and an earlier one could be reported
    // instead.
    kv::TextTable t = fr;
    c.spoil(t);
    write(t);
    kv::TextTable out;
    std::string error;
    // Index 1 is French, which is why the spoiled file is written as fr.json.
    EXPECT_FALSE(LoadLanguageSet(root, 1, out, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  {
    // Written by hand because the table holds only texts and could not carry a number. The inner
    // block closes the stream, so the file is complete before it is loaded.
    std::ofstream out(root + "/locales/fr.json");
    out << "{\"ConstantStrings\": {\"LAP\": 3}}";
  }
  kv::TextTable out;
  std::string error;
  EXPECT_FALSE(LoadLanguageSet(root, 1, out, &error));
  // Nearly all entries are missing from this file too, yet the wrong type of LAP must be named.
  EXPECT_NE(error.find("ConstantStrings.LAP: wants a text"), std::string::npos) << error;
}

}  // namespace
}  // namespace kvtest
