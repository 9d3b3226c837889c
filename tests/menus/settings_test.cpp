// The main menu's settings and statistics panels, and the language screen.
#include <gtest/gtest.h>

#include "game/ghost/ghost_rider.h"
#include "game/localization/strings.h"
#include "game/menus/settings_buttons.h"
#include "menus/menu_fixture.h"

namespace kvtest {
namespace {

using kelvane::ButtonToggle;

// Clicks through the menu's panels and checks what they store, what the running game holds and
// what the screen shows. OpenSettings loads the menu scene afresh, so calling it a second time in
// a test shows that a panel takes its state from the store. Values a test needs beforehand are
// stored before the scene opens. The language and statistics tests go on into other scenes, to see
// that the choice and the keys work beyond the panel.
class Settings : public MenuTest {
 protected:
  void OpenSettings() {
    Open("FirstScene");
    Click("Menu/MainPanel/Settings");
    ASSERT_TRUE(Active("Menu/SettingsPanel"));
    ASSERT_FALSE(Active("Menu/MainPanel"));
  }
  float Alpha(const std::string& path) { return Get<kv::Image>(path)->color.a; }
};

TEST_F(Settings, LapButtonsStayWithinOneToSixAndFadeAtTheLimits) {
  OpenSettings();
  const std::string minus = "Menu/SettingsPanel/LapMinus", plus = "Menu/SettingsPanel/LapPlus";
  EXPECT_EQ(TextOf("Menu/SettingsPanel/LapCount"), "Lap Count: 1");
  // At its limit a button keeps its place but drops to an alpha of 50 / 255, about 0.2.
  EXPECT_NEAR(Alpha(minus), 50.0f / 255, 1e-3f);
  EXPECT_FLOAT_EQ(Alpha(plus), 1);
  Click(minus);
  EXPECT_EQ(Monitor::lapCount, 1) << "a faded button ignores presses";
  // One press more than needed: five take the count from 1 to 6, and the sixth must change
  // nothing.
  for (int i = 0; i < 6; ++i) Click(plus);
  EXPECT_EQ(Monitor::lapCount, 6);
  EXPECT_EQ(store().GetInt(keys::kLapCount, 0), 6);
  EXPECT_EQ(TextOf("Menu/SettingsPanel/LapCount"), "Lap Count: 6");
  EXPECT_NEAR(Alpha(plus), 50.0f / 255, 1e-3f);
  EXPECT_FLOAT_EQ(Alpha(minus), 1);
  // Away from the limit the button answers again, and the store follows each step.
  Click(minus);
  EXPECT_EQ(store().GetInt(keys::kLapCount, 0), 5);
}

TEST_F(Settings, TogglesWriteOneAndTwo) {
  OpenSettings();
  for (const auto& [name, key] : {std::pair{"Music", keys::kMusic}, std::pair{"Effects", keys::kEffects}}) {
    const std::string path = std::string("Menu/SettingsPanel/") + name + "Toggle";
    SCOPED_TRACE(path);
    EXPECT_EQ(store().GetInt(key, 0), 1) << "the music player stores the switch as on at its first start";
    EXPECT_TRUE(Get<ButtonToggle>(path)->isOn);
    EXPECT_EQ(TextureOf(path), "toggle_on");
    Click(path);
    // Off is stored as 2, not 0, because 0 is what these reads return for a key that was never
    // stored.
    EXPECT_EQ(store().GetInt(key, 0), 2);
    EXPECT_EQ(TextureOf(path), "toggle_off");
    Click(path);
    EXPECT_EQ(store().GetInt(key, 0), 1);
    EXPECT_EQ(TextureOf(path), "toggle_on");
  }
  Click("Menu/SettingsPanel/MusicToggle");
  // The running game has its own copy of the switch, with the same 1 and 2, and it must follow the
  // click without a reload.
  EXPECT_EQ(Monitor::isMusicOn, 2);
  // Stored off, the switch opens off.
  OpenSettings();
  EXPECT_FALSE(Get<ButtonToggle>("Menu/SettingsPanel/MusicToggle")->isOn);
  EXPECT_EQ(TextureOf("Menu/SettingsPanel/MusicToggle"), "toggle_off");
}

// The ghosts' switch is never stored until flipped: it opens on.
TEST_F(Settings, TheGhostToggleTurnsGhostRidersOffAndOn) {
  OpenSettings();
  const std::string path = "Menu/SettingsPanel/GhostsToggle";
  EXPECT_EQ(TextOf("Menu/SettingsPanel/GhostsCaption"), "Ghost Rider");
  // 0 here is only the default handed to GetInt: nothing is stored, yet the switch shows on. The
  // first flip therefore stores 2, and a stored 1 appears only once it is flipped back.
  EXPECT_EQ(store().GetInt(kelvane::kGhostsKey, 0), 0);
  EXPECT_TRUE(Get<ButtonToggle>(path)->isOn);
  EXPECT_EQ(TextureOf(path), "toggle_on");
  Click(path);
  EXPECT_EQ(store().GetInt(kelvane::kGhostsKey, 0), 2);
  EXPECT_FALSE(kelvane::GhostsOn(store()));
  OpenSettings();
  EXPECT_EQ(TextureOf(path), "toggle_off");
  Click(path);
  EXPECT_EQ(store().GetInt(kelvane::kGhostsKey, 0), 1);
  EXPECT_TRUE(kelvane::GhostsOn(store()));
}

TEST_F(Settings, ALanguageChoiceIsStoredAndShownAtOnce) {
  // The region part must not matter: "fr-ca" has to lead to the French texts and flag as long as
  // no language has been chosen.
  store().SetString(keys::kLanguage, "fr-ca");
  OpenSettings();
  EXPECT_EQ(TextOf("Menu/SettingsPanel/Title"), "Réglages") << "the device language, before any choice";
  EXPECT_EQ(TextureOf("Menu/SettingsPanel/LanguageOpener"), "flag_fr");
  Click("Menu/SettingsPanel/LanguageOpener");
  ASSERT_TRUE(UntilScene("Language"));
  EXPECT_EQ(TextOf("Language/LanguagePanel/Title"), "Choisis ta langue");
  EXPECT_EQ(Centre("Language/LanguagePanel/Glow"), Centre("Language/LanguagePanel/Lang0"))
      << "nothing chosen yet: the marker on English";
  Click("Language/LanguagePanel/Lang3");
  // The number in the button's name is the stored value. The default is -1 because 0 is itself a
  // choice, English, and could not be told from an unset key.
  EXPECT_EQ(store().GetInt(keys::kSelectedLang, -1), 3);
  // Still the same scene: the texts already on the screen must change with the click, not at the
  // next load.
  EXPECT_EQ(TextOf("Language/LanguagePanel/Title"), "Vælg sprog");
  EXPECT_EQ(TextOf("Language/Back/Caption"), "Tilbage");
  EXPECT_EQ(Centre("Language/LanguagePanel/Glow"), Centre("Language/LanguagePanel/Lang3"));
  Click("Language/Back");
  ASSERT_TRUE(UntilScene("FirstScene"));
  EXPECT_EQ(TextOf("Menu/MainPanel/Play/Caption"), "Spil");
  // The overlay follows too.
  EXPECT_EQ(kelvane::ConstantStrings::LOADING, "Indlæser");
}

TEST_F(Settings, TheStatisticsPanelShowsTheStoredTotals) {
  store().SetInt(keys::kFirstTimeFlag, 1);
  // The five totals all differ, so a figure shown on the wrong line cannot pass unnoticed.
  store().SetInt(keys::kCrashCount, 4);
  store().SetInt(keys::kOvertakeCount, 12);
  store().SetInt(keys::kCrashOtherCarsCount, 3);
  store().SetInt(keys::kNumberOneSecondsCount, 95);
  store().SetInt(keys::kSkidSecondsCount, 7);
  Open("FirstScene");
  Click("Menu/MainPanel/Statistics");
  EXPECT_EQ(TextOf("Menu/StatsPanel/Title"), "Total Statistics");
  EXPECT_EQ(TextOf("Menu/StatsPanel/Total1"), "Crash Count: 4");
  EXPECT_EQ(TextOf("Menu/StatsPanel/Total2"), "Overtake Count: 12");
  EXPECT_EQ(TextOf("Menu/StatsPanel/Total3"), "Enemies Crashed: 3");
  EXPECT_EQ(TextOf("Menu/StatsPanel/Total4"), "Number One Duration: 95 Sec");
  EXPECT_EQ(TextOf("Menu/StatsPanel/Total5"), "Skid Duration: 7 Sec");
  // Escape goes back one step from wherever the player is: from the panel to the main menu here,
  // and from the help scene to the menu scene below.
  Key("escape");
  EXPECT_TRUE(Active("Menu/MainPanel"));
  EXPECT_FALSE(Active("Menu/StatsPanel"));
  Click("Menu/MainPanel/Help");
  EXPECT_TRUE(UntilScene("HelpScene"));
  EXPECT_EQ(TextOf("Help/HelpPanel/Brake"), "Hold To Slow the Vehicle");
  EXPECT_EQ(TextOf("Help/HelpPanel/Jump"), "Tap To Jump");
  Key("escape");
  EXPECT_TRUE(UntilScene("FirstScene"));
  Click("Menu/MainPanel/Play");
  EXPECT_TRUE(UntilScene("AreaScene"));
}

}  // namespace
}  // namespace kvtest
