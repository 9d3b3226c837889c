/*
 * Finds live texts by name, and passes the two tables' language calls on to the language sets and
 * the stored device tag.
 */
#include "game/localization/strings.h"

#include <map>

#include "game/localization/language.h"
#include "game/state/constant_init.h"
#include "platform/core/world.h"

namespace kelvane {
namespace {

const std::map<std::string_view, std::string*>& TextsByName() {
  // Built on the first lookup from the same lists the language sets are checked against. It holds
  // pointers to the static strings, so a change of language shows through without a rebuild.
  static const std::map<std::string_view, std::string*> names = [] {
    std::map<std::string_view, std::string*> m;
#define KELVANE_NAME(name, english, initial) m[#name] = &ConstantStrings::name;
    KELVANE_CONSTANT_STRINGS(KELVANE_NAME)
#undef KELVANE_NAME
#define KELVANE_NAME(name, english) m[#name] = &ScreenTexts::name;
    KELVANE_SCREEN_TEXTS(KELVANE_NAME)
#undef KELVANE_NAME
    m["Loading_Text"] = &ConstantStrings::Loading_Text;
    m["TimeBonus"] = &ConstantStrings::TimeBonus;
    return m;
  }();
  return names;
}

// Only moves the index and applies no set; with no current world or an unlisted tag `index` keeps
// its value.
void SystemLanguage(int32_t& index) {
  kv::World* w = kv::World::Current();
  if (!w) return;
  const int found = DeviceLanguageIndex(w->store().GetString("language", "default"));
  if (found >= 0) index = found;
}

}  // namespace

const std::string* FindText(std::string_view name) {
  const auto& m = TextsByName();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

void ConstantStrings::setLanguageStrings(int lang) { ApplyLanguageSet(lang); }
void ConstantStrings::setSystemLanguage() { SystemLanguage(Constant_Init::SelectLanguage); }

void Constant_Strings::setLanguageStrings(int lang) { ApplyLanguageSet(lang); }
void Constant_Strings::setSystemLanguage() { SystemLanguage(Constant_Init::selectedLang); }

}  // namespace kelvane
