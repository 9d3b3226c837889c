#include "game/menus/legacy/legacy_texts.h"

#include "game/state/keys.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

#include <map>

namespace kelvane::legacy {
namespace {
Texts& Table() {
  static Texts t;
  return t;
}
int& VersionCounter() {
  static int v = 0;
  return v;
}
}  // namespace

const Texts& Current() { return Table(); }

void ApplyLanguage(int language) {
  if (language < 0 || language > 7) return;
  Table() = Texts{};
  ++VersionCounter();
}

int Version() { return VersionCounter(); }

int StartUpLanguage(kv::World& world) {
  const int stored = world.store().GetInt(keys::kSelectedLang, keys::kSelectedLangDefault);
  return stored >= 0 && stored <= 7 ? stored : 0;
}

void Reset() { Table() = Texts{}; }

}  // namespace kelvane::legacy

namespace kelvane::legacy {

const std::string* Find(const Texts& t, std::string_view entry) {
  using M = std::string Texts::*;
  static const std::map<std::string_view, M> kEntries = {
      {"HELP1_TEXT", &Texts::HELP1_TEXT}, {"HELP2_TEXT", &Texts::HELP2_TEXT}, {"HELP3_TEXT", &Texts::HELP3_TEXT},
      {"HELP1_TILT_TEXT", &Texts::HELP1_TILT_TEXT}, {"HELP2_TILT_TEXT", &Texts::HELP2_TILT_TEXT},
      {"LOADING_TEXT", &Texts::LOADING_TEXT}, {"START_TEXT", &Texts::START_TEXT}, {"HELP_TEXT", &Texts::HELP_TEXT},
      {"MOREAPPS_TEXT", &Texts::MOREAPPS_TEXT}, {"SELECTCAR_TEXT", &Texts::SELECTCAR_TEXT},
      {"SELECTLANG_TEXT", &Texts::SELECTLANG_TEXT}, {"SELECTTRACK_TEXT", &Texts::SELECTTRACK_TEXT},
      {"TRACK1_TEXT", &Texts::TRACK1_TEXT}, {"LANGUAGE_TEXT", &Texts::LANGUAGE_TEXT},
      {"SOUND_ON_OFF", &Texts::SOUND_ON_OFF}, {"NEXT_TEXT", &Texts::NEXT_TEXT}, {"LAP", &Texts::LAP},
      {"BIKE_COLOUR", &Texts::BIKE_COLOUR}, {"RIDER_COLOUR", &Texts::RIDER_COLOUR}, {"AREAS", &Texts::AREAS},
      {"COVERS", &Texts::COVERS}, {"BACK", &Texts::BACK}, {"STORE", &Texts::STORE},
      {"TAP_TO_CONTINUE", &Texts::TAP_TO_CONTINUE}, {"Level", &Texts::Level}, {"SelectArea", &Texts::SelectArea},
      {"Area", &Texts::Area}, {"Loading_Text", &Texts::Loading_Text}, {"selectLanguage", &Texts::selectLanguage},
      {"HelpText_1", &Texts::HelpText_1}, {"HelpText_2", &Texts::HelpText_2}, {"HelpText_5", &Texts::HelpText_5},
      {"HelpText_6", &Texts::HelpText_6}};
  auto it = kEntries.find(entry);
  return it == kEntries.end() ? nullptr : &(t.*(it->second));
}

}  // namespace kelvane::legacy
