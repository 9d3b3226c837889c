// Every text the game shows, in every language, fits the box it is drawn
// in: the menus, the overlay (HUD, pause, result panels, alerts, loading)
// and a knock-out level (its crash alert and announcement), with the
// longest values their live texts take. A text wider or taller than its box
// would be cut off or run over its neighbours.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "game/localization/language.h"
#include "game/localization/localized_text.h"
#include "game/localization/strings.h"
#include "game/menus/menu_scene.h"
#include "game/race/monitor.h"
#include "game/results/text_updater.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using namespace kelvane;

// Loads the menus and one level in each language and measures every text it can find against its
// box, collecting the misfits so that one run reports them all. The test first fills the store and
// the race counters with long values and sets up dynamic_, the table of texts that change during
// play. For each scene, Misfits then walks the text objects and asks Candidates what each could
// show, and the renderer measures the answers at the size they are drawn. The table must be filled
// before the first measurement, or the live texts would be judged by what they happen to show.
class TextFit : public RaceTest {
 protected:
  // Chosen in the constructor because gtest runs it before SetUp.
  TextFit() { input.SetPlatform(kv::PlatformKind::kDesktop); }

  // The texts a text object can show in the chosen language.
  std::vector<std::string> Candidates(kv::GameObject& o, kv::Text& t) {
    const std::string path = Path(o);
    // Rules match the end of the path and the first match wins, so a specific rule has to stand
    // before a general one.
    for (const auto& [suffix, make] : dynamic_)
      if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return make();
    // Without a rule, a component that builds its own text is asked for it; only a plain text
    // object is measured as it stands.
    if (auto* l = o.GetComponent<LocalizedText>()) return {l->Built()};
    if (auto* u = o.GetComponent<AkTextUpdater>()) return {u->BuildText()};
    if (auto* s = o.GetComponent<StatTotalText>()) return {s->Built()};
    return {t.text};
  }
  static std::string Path(kv::GameObject& o) {
    std::string p = o.name();
    // Walks up to the root, putting each parent in front, which gives paths such as
    // "Overlay/GameWinMenu/BestBadge".
    for (kv::Transform* t = o.transform().parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
  }
  // Checks every text of the loaded scenes; returns the misfits.
  std::vector<std::string> Misfits() {
    std::vector<std::string> out;
    kv::render::Renderer& r = graphics->renderer();
    for (kv::Text* t : world.FindObjectsOfType<kv::Text>(true)) {
      kv::GameObject& o = t->gameObject();
      auto* rect = o.GetComponent<kv::RectTransform>();
      if (!rect) continue;
      const kv::render::Rect box = rect->ScreenRect();
      // The box is in screen units, so the font size has to be scaled by all the parents too.
      const float scale = o.transform().lossyScale().y;
      // At scale 0 there is nothing to measure. Pop-ups that start that small would slip through
      // here, hence FullSize before each check.
      if (scale <= 0) continue;
      for (const std::string& s : Candidates(o, *t)) {
        if (s.empty()) continue;
        const kv::Vec2 size = r.MeasureText(s, t->fontSize * scale, t->bold);
        // One unit of slack absorbs rounding: in a box 100 wide, 101 passes and 101.5 is reported.
        // The report cuts off fractions, so that misfit reads as 101 in a box of 100.
        if (size.x > box.w + 1 || size.y > box.h + 1)
          out.push_back(Path(o) + ": \"" + s + "\" is " + std::to_string(static_cast<int>(size.x)) + " x " +
                        std::to_string(static_cast<int>(size.y)) + " in a box of " + std::to_string(static_cast<int>(box.w)) +
                        " x " + std::to_string(static_cast<int>(box.h)));
      }
    }
    return out;
  }
  // Pop-ups that grow from nothing are measured at their full size.
  void FullSize() {
    // A scene without one of these objects is passed over, as Find then returns null.
    for (const char* p : {"Overlay/ResponseAlert", "Overlay/ResponseAlert222", "Overlay/GameWinMenu/BestBadge"})
      if (kv::Transform* t = Find(p)) t->SetLocalScale(kv::Vec3(1));
  }
  // The first part of the path has to be a root's name and the rest is looked up below it:
  // "Overlay/ResponseAlert" becomes "ResponseAlert" under the root "Overlay". The added slash
  // keeps a root "Over" from matching, and if the lookup fails the search goes on with the next
  // root.
  kv::Transform* Find(const std::string& path) {
    for (kv::GameObject* root : world.roots()) {
      if (path == root->name()) return &root->transform();
      if (path.rfind(root->name() + "/", 0) == 0)
        if (kv::Transform* t = root->transform().Find(path.substr(root->name().size() + 1))) return t;
    }
    return nullptr;
  }

  // Pairs of a path ending and a function giving the texts to measure. The function runs at each
  // measurement, so it reads the tables in the language then applied.
  std::vector<std::pair<std::string, std::function<std::vector<std::string>()>>> dynamic_;
};

TEST_F(TextFit, EveryTextFitsItsBoxInEveryLanguage) {
  // The longest values the live texts take.
  kv::Store& s = world.store();
  for (const char* k : {keys::kCrashCount, keys::kOvertakeCount, keys::kCrashOtherCarsCount,
                        keys::kNumberOneSecondsCount, keys::kSkidSecondsCount})
    s.SetInt(k, 99999);
  s.SetInt(keys::kFirstTimeFlag, 1);
  // Read as hundredths, 359999 is 59 minutes, 59 seconds and 99: (59 * 60 + 59) * 100 + 99. That
  // is the same length as longTime below.
  for (int n = 1; n <= 40; ++n) s.SetInt(keys::BestTime(n), 359999);
  s.SetInt(keys::Mission(1), 1);
  s.SetInt(keys::Mission(2), 1);
  Monitor::currentOvertakesCount = Monitor::currentEnemiesCrashCount = Monitor::currentCrashCount = 999;
  Monitor::currentNumberOneSecondsCount = Monitor::currentSkidSecondsCount = 999999;
  const std::string longTime = "59:59:99";
  // Takes pointers and copies the strings only when the returned function is called. Copying them
  // here would fix the texts in the language loaded now, and every later language would be
  // measured with them.
  auto captions = [](std::vector<const std::string*> texts) {
    return [texts] {
      std::vector<std::string> v;
      for (const std::string* t : texts) v.push_back(*t);
      return v;
    };
  };
  // "GameWinMenu/Heading" and "GameLooseMenu/Heading" also end in "/Heading", so they must come
  // before that rule; the descriptions likewise.
  dynamic_ = {
      {"GameWinMenu/Heading", captions({&ConstantStrings::WINNER, &ScreenTexts::YOUWON})},
      {"GameWinMenu/Description",
       captions({&ConstantStrings::FIRST_PLACE, &ConstantStrings::SECOND_PLACE, &ConstantStrings::THIRD_PLACE})},
      {"GameLooseMenu/Heading", captions({&ConstantStrings::LOOSER})},
      {"GameLooseMenu/Description", captions({&ConstantStrings::TRY_NEXT_TIME})},
      {"GameWinMenu/TimeTaken", [&] { return std::vector<std::string>{ConstantStrings::TIME_TAKEN + ": " + longTime}; }},
      {"GameWinMenu/TimeBest",
       [&] {
         // Both times share one box on two lines, so the height matters here as much as the width.
         return std::vector<std::string>{ConstantStrings::BEST_TIME + ": " + longTime + "\n" +
                                         ConstantStrings::PREVIOUS_BEST_TIME + ": " + longTime};
       }},
      {"/Heading", captions({&ConstantStrings::LEVEL_LOCKED, &ConstantStrings::STAGE_UNREVEALED})},
      {"/Description", captions({&ConstantStrings::COMPLETE_PREVIOUS, &ConstantStrings::UNLOCK_PREVIOUS})},
      {"GameplayInterface/LevelName",
       captions({&ScreenTexts::MODE_ONE_ON_ONE, &ScreenTexts::MODE_FIVE_RIDERS, &ScreenTexts::MODE_KNOCK_OUT,
                 &ScreenTexts::MODE_NITRO, &ScreenTexts::MODE_TIME_TRIAL, &ScreenTexts::MODE_OBSTACLE_JUMP})},
      {"GameplayInterface/LevelNum", [] { return std::vector<std::string>{ConstantStrings::Level + "30"}; }},
      {"GameplayInterface/DisTime", [&] { return std::vector<std::string>{ScreenTexts::TIME + " : " + longTime}; }},
      {"GameplayInterface/DisPosition", [] { return std::vector<std::string>{ConstantStrings::POSITION + " : 5/5"}; }},
      {"GameplayInterface/DisKnockOut", [] { return std::vector<std::string>{ScreenTexts::KNOCK_OUT + " : 4/4"}; }},
      {"PositionPanel/PositionValue", [] { return std::vector<std::string>{Constant_Strings::POSITION + " : 5 / 5"}; }},
      {"GameplayInterface/TimeText", [] { return std::vector<std::string>{"Time : 9 : 59 : 100"}; }},
      {"SpeedReadout/SpeedCaption", captions({&ConstantStrings::SPEED})},
      {"SpeedReadout/SpeedValue", [] { return std::vector<std::string>{"999 " + ConstantStrings::KM_HR}; }},
      {"CrashAlert/HelpText",
       captions({&ScreenTexts::TIP_BRAKE_TURN, &ScreenTexts::TIP_JUMP, &ScreenTexts::TIP_BRAKE_SPEED})},
      {"KnockOutLabel/Label",
       [] {
         std::string o = ScreenTexts::OPPONENT_KNOCKED_OUT;
         // Every translation must keep the "%d": without it find returns npos and replace throws
         // std::out_of_range, which fails the test with an exception instead of a misfit line.
         o.replace(o.find("%d"), 2, "4");
         return std::vector<std::string>{o, ScreenTexts::YOU_KNOCKED_OUT, ScreenTexts::YOUWON};
       }},
      {"LevelTitleCanvas/Title", [] { return std::vector<std::string>{ConstantStrings::Level + "-  30"}; }},
      {"SettingsPanel/LapCount", [] { return std::vector<std::string>{ConstantStrings::LAP_COUNT + ": 6"}; }},
  };
  std::vector<std::string> misfits;
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    // Only the stored choice changes here; the scene loaded next has to pick it up, so every scene
    // is loaded again for each language.
    s.SetInt(keys::kSelectedLang, lang);
    for (const char* scene : {"FirstScene", "AreaScene", "LevelSelection", "HelpScene", "Language", "level_4"}) {
      ASSERT_TRUE(world.scenes().Load(scene)) << world.scenes().lastError();
      Frames(2);
      // Either index field will do. If neither had followed the store, the previous language would
      // be measured under this one's name.
      ASSERT_EQ(Constant_Init::SelectLanguage == lang || Constant_Init::selectedLang == lang, true) << scene;
      // Has to come right before the measuring, after the frames in which the scene may still set
      // its own scales.
      FullSize();
      // Language and scene go in front of each line, since the path and text alone would not tell
      // where to look.
      for (const std::string& m : Misfits()) misfits.push_back(std::string(LanguageCode(lang)) + " " + scene + " " + m);
    }
  }
  // One line per misfit, each text once per language.
  std::map<std::string, int> seen;
  std::string report;
  for (const std::string& m : misfits)
    if (seen[m]++ == 0) report += m + "\n";
  EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
}  // namespace kvtest
