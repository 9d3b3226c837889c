// The classic main menu, played through its scene with touches and keys.
#include <gtest/gtest.h>

#include "game/localization/strings.h"
#include "game/menus/legacy/first_screen.h"
#include "game/menus/legacy/legacy_common.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/graphics/components.h"
#include "platform/runtime/open_url.h"
#include "platform/ui/legacy_gui.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::firstscreenbuttonlistner;
namespace keys = kelvane::keys;
using kv::TouchPhase;

// Drives the classic main menu from outside: touches and keys go in through the injected input,
// and the results are read from the shown screen's name, the scene's texts and pictures, the store
// and the static fields of Constant_Init. Each test opens the scene first, because `menu` is taken
// from the menu's static instance after the load. Choices made on one screen are then followed to
// where they matter, such as the store, the bike model or the level that starts. Some of this
// state is static and outlives a scene, which is why tests set it or check it across a second
// Open.
class FirstScreenTest : public RaceTest {
 protected:
  // Fetches the instance again after each load, so `menu` does not keep pointing at the previous
  // scene's object. The frame in between lets the new scene start. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void Open() {
    Load("FirstScreen");
    Frames(1);
    menu = firstscreenbuttonlistner::instance;
    ASSERT_NE(menu, nullptr);
  }
  // Past the splash, on the main menu.
  void OpenMenu() {
    Open();
    // The splash shows once a run, so it is tapped away only if it is up; that lets a test call
    // this more than once.
    if (menu->shownScreen() == "splash") Tap("FirstScreen");
    // Longer than the 0.1 s that pass between the end of the splash and the main menu.
    Advance(0.2);
    ASSERT_EQ(menu->shownScreen(), "main");
  }
  void Tap(const std::string& name) {
    // Looks the object up before asking for its picture, so a button that is not on the current
    // screen fails with its name instead of crashing.
    auto* pic = world.Find(name) ? world.Find(name)->GetComponent<kv::GuiTexture>() : nullptr;
    ASSERT_NE(pic, nullptr) << name << " is not shown";
    const kv::render::Rect r = pic->ScreenRect(kv::ScreenSize(world));
    const kv::Vec2 at(r.x + r.w / 2, r.y + r.h / 2);
    input.InjectTouch(1, TouchPhase::kBegan, at);
    // The press gets a frame of its own, so that the release arrives as a later step.
    Frames(1);
    input.InjectTouch(1, TouchPhase::kEnded, at);
    Frames(1);
  }
  void Key(kv::Key k) {
    input.InjectKey(k, true);
    Frames(1);
    input.InjectKey(k, false);
    Frames(1);
  }
  std::string Text(const std::string& name) { return world.Find(name)->GetComponent<kv::GuiText>()->text; }
  float Alpha(const std::string& name) { return world.Find(name)->GetComponent<kv::GuiTexture>()->color.a; }
  std::string Material(const std::string& path) { return world.Find(path)->GetComponent<kv::MeshRenderer>()->materialNames()[0]; }
  firstscreenbuttonlistner* menu = nullptr;
};

TEST_F(FirstScreenTest, TheSplashEndsAtTwoAndAHalfSecondsOrTheFirstTouchAndOnlyOnceARun) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touched at 1 s" : "left alone");
    // The flag is static and the first round uses it up, so it is raised again for the second
    // round to get a splash too.
    firstscreenbuttonlistner::isFirstTime = true;
    Open();
    EXPECT_EQ(menu->shownScreen(), "splash");
    Advance(1.0);
    EXPECT_EQ(menu->shownScreen(), "splash");
    if (touch) {
      Tap("FirstScreen");
      EXPECT_NE(menu->shownScreen(), "splash") << "the first touch ends it";
    } else {
      // 1.0 + 1.4 = 2.4 s is just short of the 2.5 s limit, and the 0.2 s after it makes 2.6 s,
      // just past it.
      Advance(1.4);
      EXPECT_EQ(menu->shownScreen(), "splash");
      Advance(0.2);
      EXPECT_NE(menu->shownScreen(), "splash") << "2.5 s end it";
    }
    Advance(0.2);
    EXPECT_EQ(menu->shownScreen(), "main") << "the main menu follows, 0.1 s later";
  }
  // The first visit wrote the classic menu's first-run marks, once.
  kv::Store& store = world.store();
  // The fallback differs from the expected value in each of these reads, so a key that was never
  // written fails the check.
  EXPECT_EQ(store.GetInt(keys::kIsFirstTimeLegacyMenu, 1), 0);
  EXPECT_EQ(store.GetInt(keys::LegacyLevel(1), 0), 1);
  for (int i = 2; i <= 8; ++i) EXPECT_EQ(store.GetInt(keys::LegacyLevel(i), -1), 0) << "level" << i;
  // A later visit in the same run goes straight to the menu.
  Open();
  EXPECT_NE(menu->shownScreen(), "splash");
  Advance(0.2);
  EXPECT_EQ(menu->shownScreen(), "main");
}

TEST_F(FirstScreenTest, LapsGoFromOneToSixAndTheArrowsStopAtTheEnds) {
  OpenMenu();
  Tap("StartButton");
  ASSERT_EQ(menu->shownScreen(), "level");
  EXPECT_EQ(Text("LAPCOUNT"), "1");
  EXPECT_LT(Alpha("LapCountMinus"), 1.0f) << "minus is disabled at 1 lap";
  Tap("LapCountMinus");
  EXPECT_EQ(Constant_Init::noOfLaps, 1);
  // Five taps go from 1 to 6; the other two must change nothing.
  for (int i = 0; i < 7; ++i) Tap("LapCountPlus");
  EXPECT_EQ(Constant_Init::noOfLaps, 6);
  EXPECT_EQ(Text("LAPCOUNT"), "6");
  EXPECT_EQ(world.store().GetInt(keys::kLapCount, 0), 6) << "the game's own lap setting";
  EXPECT_LT(Alpha("LapCountPlus"), 1.0f);
  EXPECT_EQ(Alpha("LapCountMinus"), 1.0f);

  const int levels = kelvane::legacy::LevelCount(world);
  EXPECT_EQ(Text("TRACK1_TEXT"), "TRACK 1");
  Tap("LevelLeftButton");
  EXPECT_EQ(menu->Level_Number_LevelScreen, 1) << "nothing left of level 1";
  EXPECT_LT(Alpha("LevelLeftButton"), 1.0f);
  // levels + 1 taps, where levels - 1 reach the last level from the first, so two are left over to
  // push against the end.
  for (int i = 1; i < levels + 2; ++i) Tap("LevelRightButton");
  EXPECT_EQ(menu->Level_Number_LevelScreen, levels) << "nothing right of the last level";
  EXPECT_EQ(Text("TRACK1_TEXT"), "TRACK " + std::to_string(levels));
  EXPECT_EQ(world.Find("level1")->GetComponent<kv::GuiTexture>()->texture, "cover_" + std::to_string(levels));
  EXPECT_LT(Alpha("LevelRightButton"), 1.0f);
  // The laps set here are the race's.
  for (int i = 1; i < levels; ++i) Tap("LevelLeftButton");
  // The left taps have brought the choice back to level 1, the level the race is expected to load.
  Tap("NextButton");
  Tap("PlayButton");
  ASSERT_EQ(world.scenes().active().name, "level_1");
  // Lets the race scene start before the laps are read again, so a reset on its start would show.
  Frames(2);
  EXPECT_EQ(Constant_Init::noOfLaps, 6);
}

TEST_F(FirstScreenTest, BikeAndRiderColoursCycleAndDressTheModel) {
  OpenMenu();
  Tap("StartButton");
  Tap("NextButton");
  ASSERT_EQ(menu->shownScreen(), "bike");
  const auto& paints = kelvane::BikePaints();
  const auto& suits = kelvane::RiderSuits();
  const std::string body = "BikeDisplay/BikeModel/Body", suit = "BikeDisplay/BikeModel/RiderMount/Rider/Hips/Torso/Shape";
  EXPECT_EQ(Constant_Init::selectedColor, 3);
  EXPECT_EQ(Material(body), paints[3]) << "the model's own paint is the starting colour";
  for (size_t i = 1; i <= paints.size(); ++i) {
    Tap("CarRightButton");
    // The cycle starts at 3 and wraps at the end of the list: five paints would give 4, 0, 1, 2,
    // 3.
    EXPECT_EQ(Material(body), paints[(3 + i) % paints.size()]);
  }
  EXPECT_EQ(Constant_Init::selectedColor, 3) << "round the colours and back";
  for (size_t i = 1; i <= suits.size(); ++i) {
    Tap("CharacterRightButton");
    // The suits start at 0, so one full round ends on suit 0 again.
    EXPECT_EQ(Material(suit), suits[i % suits.size()]);
  }
  EXPECT_EQ(Constant_Init::selectedCharacter, 0);
  // Play starts the level shown, with the laps set.
  Tap("PlayButton");
  EXPECT_EQ(world.scenes().active().name, "level_1");
  EXPECT_EQ(Constant_Init::LevelSelection, 1);
}

TEST_F(FirstScreenTest, AFlagStoresTheLanguageAndTheClassicScreensFollowIt) {
  OpenMenu();
  Tap("LanguageButton");
  ASSERT_EQ(menu->shownScreen(), "language");
  // The fallback of -1 comes back only while the key is absent, as it is no flag's number here.
  EXPECT_EQ(world.store().GetInt(keys::kSelectedLang, -1), -1) << "nothing stored before a choice";
  Tap("frence");
  EXPECT_EQ(world.store().GetInt(keys::kSelectedLang, -1), 1);
  EXPECT_EQ(Constant_Init::selectedLang, 1);
  EXPECT_EQ(Text("SELECTLANG_TEXT"), "Choisis ta langue :");
  // The marker sits on the chosen flag.
  const kv::Vec2 s = kv::ScreenSize(world);
  const auto flag = world.Find("frence")->GetComponent<kv::GuiTexture>()->ScreenRect(s);
  const auto mark = world.Find("selectedLang")->GetComponent<kv::GuiTexture>()->ScreenRect(s);
  // Compares centres, not corners, so the marker may be larger than the flag it surrounds.
  EXPECT_NEAR(mark.x + mark.w / 2, flag.x + flag.w / 2, 1.0f);
  EXPECT_NEAR(mark.y + mark.h / 2, flag.y + flag.h / 2, 1.0f);
  Tap("BackButton");
  Advance(0.2);
  EXPECT_EQ(Text("START_TEXT"), "Jouer");
  EXPECT_EQ(kelvane::ConstantStrings::Level, "Niveau ") << "the current screens' table follows too";
  // The next visit opens in French.
  Open();
  EXPECT_EQ(Text("START_TEXT"), "Jouer");
}

TEST_F(FirstScreenTest, MoreAppsOpensFromItsButtonAndTheStoreButtonOpensTheShownAppsLink) {
  OpenMenu();
  Tap("MoreAppButton");
  ASSERT_EQ(menu->shownScreen(), "moreapps");
  // The link at index 1 is read below, so the list needs at least two entries.
  ASSERT_GE(firstscreenbuttonlistner::moreAppURL.size(), 2u);
  Tap("MoreAppRightButton");
  EXPECT_EQ(menu->moreAppSelectedIndex, 1);
  Tap("AppStoreButton");
  EXPECT_EQ(kv::LastOpenedUrl(), firstscreenbuttonlistner::moreAppURL[1]);
  Tap("MoreAppLeftButton");
  // The first left tap goes from 1 back to 0, and this one from 0 round to the end: with four
  // pictures, index 3.
  Tap("MoreAppLeftButton");
  EXPECT_EQ(menu->moreAppSelectedIndex, static_cast<int>(menu->moreAppTexture.size()) - 1) << "wraps to the last";
  Tap("MoreAppBackButton");
  Advance(0.2);
  EXPECT_EQ(menu->shownScreen(), "main");
}

TEST_F(FirstScreenTest, TheHelpScreenShowsTiltOrTouchHelp) {
  for (const bool touchControls : {false, true}) {
    // Set before the scene loads, and each round loads it afresh, so the help screen is built for
    // the controls of that round.
    Constant_Init::IsTouchControls = touchControls;
    OpenMenu();
    Tap("HelpButton");
    ASSERT_EQ(menu->shownScreen(), "help");
    EXPECT_EQ(world.Find("HelpScreen")->GetComponent<kv::GuiTexture>()->texture, touchControls ? "help_touch" : "help_tilt");
    EXPECT_EQ(Text("HELP1_TEXT"), touchControls ? kelvane::Constant_Strings::HELP1_TEXT
                                                : kelvane::Constant_Strings::HELP1_TILT_TEXT);
    Tap("HelpScreen");
    Advance(0.2);
    EXPECT_EQ(menu->shownScreen(), "main");
  }
}

TEST_F(FirstScreenTest, KeysWalkTheMenuAndStartARace) {
  Open();
  Key(kv::Key::kReturn);  // ends the splash
  Advance(0.2);
  ASSERT_EQ(menu->shownScreen(), "main");
  Key(kv::Key::kReturn);  // no marker yet: the first button, Start
  ASSERT_EQ(menu->shownScreen(), "level");
  Key(kv::Key::kEscape);
  Advance(0.2);
  EXPECT_EQ(menu->shownScreen(), "main");
  Key(kv::Key::kReturn);
  Key(kv::Key::kDown);  // marks a button of the level screen
  // The walk below reads the focused button's name at once, so there has to be one.
  ASSERT_NE(menu->focused(), nullptr);
  EXPECT_TRUE(world.Find("FocusMarker") != nullptr);
  // Walk to Next and press it, then Play.
  for (int i = 0; i < 8 && menu->focused()->name() != "NextButton"; ++i) Key(kv::Key::kRight);
  // The walk gives up after eight steps, so this is what fails if the marker never gets to Next.
  ASSERT_EQ(menu->focused()->name(), "NextButton");
  Key(kv::Key::kReturn);
  ASSERT_EQ(menu->shownScreen(), "bike");
  // The bike screen may open with nothing marked, hence the null check before the name; the first
  // Down then sets the marker.
  for (int i = 0; i < 4 && (!menu->focused() || menu->focused()->name() != "PlayButton"); ++i) Key(kv::Key::kDown);
  ASSERT_EQ(menu->focused()->name(), "PlayButton");
  Key(kv::Key::kReturn);
  EXPECT_EQ(world.scenes().active().name, "level_1");
}

}  // namespace
}  // namespace kvtest
