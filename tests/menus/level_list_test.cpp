// The level list: first-run keys and looks, labels, the locked alerts, the
// strip's drag, coast, snap and bounds, taps and keys, the grid.
#include <gtest/gtest.h>

#include "game/localization/language.h"
#include "game/menus/level_progress.h"
#include "game/menus/level_scroll.h"
#include "menus/menu_fixture.h"

namespace kvtest {
namespace {

using kelvane::AkLevelScroll;

class LevelList : public MenuTest {
 protected:
  AkLevelScroll* strip() { return Get<AkLevelScroll>("Levels/LevelStrip"); }
  std::string Overlay(int n) {
    const std::string l = "Levels/LevelStrip/Level_" + std::to_string(n);
    return TextureOf(l + "/" + "Level_" + std::to_string(n));
  }
  std::string Label(int n) {
    return TextOf("Levels/LevelStrip/Level_" + std::to_string(n) + "/ScoreLabel_" + std::to_string(n));
  }
  // Waits for the pop-up to grow to its size and taps its OK off centre, as a finger would.
  void CloseAlert() {
    Frames(40);
    ClickAt(Centre("Overlay/ResponseAlert222/Ok") + kv::Vec2(60, 10));
  }
  void Unlock(int upTo, int selected) {
    for (int n = 1; n <= upTo; ++n) store().SetInt(keys::Mission(n), 1);
    store().SetInt(keys::kSelectedLevel, selected);
  }
  // Frames until the strip rests.
  void Settle(int frames = 300) {
    for (int i = 0; i < frames && strip() && !(strip()->isTouched == 2 && strip()->scrollingSpeed.x == 0); ++i)
      Frames(1);
    ASSERT_NE(strip(), nullptr) << "the level list left for " << Scene();
  }
  static constexpr float kHalf = 640;  // half the 1280-pixel screen
};

TEST_F(LevelList, AFirstRunOpensLevelOneAndLocksTheNextTwo) {
  Open("AreaScene");
  const int count = kelvane::LevelCount(world.scenes());
  ASSERT_GE(count, 6);
  ASSERT_EQ(strip()->levelCount(), count);
  EXPECT_EQ(store().GetInt(keys::Mission(1), 0), 1);
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 1);
  for (int n = 2; n <= count; ++n) {
    EXPECT_TRUE(store().HasKey(keys::Mission(n)));
    EXPECT_EQ(store().GetInt(keys::Mission(n), -1), 0);
    EXPECT_EQ(store().GetInt(keys::Stars(n), -1), 0);
    EXPECT_EQ(store().GetInt(keys::BestTime(n), -1), 0);
  }
  EXPECT_EQ(Overlay(1), "stars_0");
  EXPECT_EQ(Label(1), "Best Time: 00:00:00");
  for (int n : {2, 3}) {
    EXPECT_EQ(Overlay(n), "level_lock") << n;
    EXPECT_EQ(Label(n), "Locked.") << n;
  }
  for (int n = 4; n <= count; ++n) EXPECT_EQ(Overlay(n), "level_greyout") << n;
  EXPECT_EQ(TextOf("Levels/Title"), "Select Area ");
  EXPECT_FLOAT_EQ(strip()->x(), 0);

  Open("LevelSelection");
  EXPECT_EQ(TextOf("Grid/Grid/LevelButton_1/Overlay/ScoreLabel_1"), " 00:00:00");
  EXPECT_EQ(TextureOf("Grid/Grid/LevelButton_3/Overlay"), "level_lock");
  EXPECT_EQ(TextureOf("Grid/Grid/LevelButton_4/Overlay"), "level_greyout");
}

TEST_F(LevelList, TimeLabelsAndStarsOfWonLevels) {
  const struct {
    int hundredths;
    const char* strip;
    const char* grid;
  } cases[] = {{0, "Best Time: 00:00:00", " 00:00:00"},
               {6543, "Best Time: 01:05:43", " 01:05:43"},
               {60000, "Best Time: 10:00:00", " 10:00:00"},
               {5999, "Best Time: 00:59:99", " 00:59:99"}};
  kelvane::ApplyLanguageSet(0);
  for (const auto& c : cases) {
    store().SetInt(keys::BestTime(2), c.hundredths);
    EXPECT_EQ(kelvane::LevelTimeLabel(store(), 2, kelvane::LevelLook::kUnlocked, false), c.strip);
    EXPECT_EQ(kelvane::LevelTimeLabel(store(), 2, kelvane::LevelLook::kUnlocked, true), c.grid);
  }
  Unlock(5, 5);
  store().SetInt(keys::Stars(2), 2);
  Open("AreaScene");
  EXPECT_EQ(Overlay(2), "stars_2");
  EXPECT_EQ(Overlay(6), "level_lock");
  // A fresh screen opens on the level played last.
  EXPECT_FLOAT_EQ(strip()->x(), -4 * kHalf);
  EXPECT_EQ(strip()->MiddleLevel(), 5);
}

TEST_F(LevelList, LockedAndUnrevealedLevelsRaiseTheirAlert) {
  const struct {
    int level;
    const char *heading, *description;
  } cases[] = {{3, "Stage Locked!", "Complete previous stages to \nunlock this stage."},
               {4, "Stage Unrevealed!", "Unlock previous stage to \nreveal this stage."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    store().SetInt(keys::Mission(1), 1);
    store().SetInt(keys::kSelectedLevel, c.level);
    Open("AreaScene");
    ASSERT_EQ(strip()->MiddleLevel(), c.level);
    ClickAt({640, 360});
    EXPECT_EQ(Monitor::alertStatus, AlertStatus::kSecondUp);
    EXPECT_EQ(Monitor::responseHeading, c.heading);
    EXPECT_EQ(TextOf("Overlay/ResponseAlert222/Heading"), c.heading);
    EXPECT_EQ(TextOf("Overlay/ResponseAlert222/Description"), c.description);
    // The strip stands still under the alert.
    const float x = strip()->x();
    input.InjectMouse({900, 360}, 0, true);
    Frames(1);
    input.InjectMouse({500, 360});
    Frames(3);
    input.InjectMouse({500, 360}, 0, false);
    Frames(3);
    EXPECT_FLOAT_EQ(strip()->x(), x);
    CloseAlert();
    EXPECT_EQ(Monitor::alertStatus, AlertStatus::kNone);
    EXPECT_EQ(Scene(), "AreaScene");
  }
}

TEST_F(LevelList, TheStripCoastsSnapsAndStaysWithinItsLevels) {
  Unlock(6, 1);
  Open("AreaScene");
  AkLevelScroll* s = strip();
  // Drags above the pictures (a release on the middle picture would start its level).
  // A drag to the left, let go: it coasts, slowing 5% a frame, then snaps a level on.
  input.InjectMouse({900, 600}, 0, true);
  Frames(1);
  for (float x = 880; x >= 800; x -= 20) {
    input.InjectMouse({x, 600});
    Frames(1);
  }
  input.InjectMouse({800, 600}, 0, false);
  Frames(1);
  const float v0 = s->scrollingSpeed.x;
  ASSERT_LT(v0, -0.01f * 1280);
  Frames(1);
  EXPECT_NEAR(s->scrollingSpeed.x, v0 * 0.95f, 0.01f);
  Settle();
  EXPECT_FLOAT_EQ(s->x(), -2 * kHalf) << "two levels on: a multiple of half the screen";
  // Dragging past the first level holds at it.
  Unlock(6, 1);
  Open("AreaScene");
  s = strip();
  input.InjectMouse({300, 600}, 0, true);
  Frames(1);
  for (float x = 340; x <= 900; x += 40) {
    input.InjectMouse({x, 600});
    Frames(1);
    EXPECT_LE(s->x(), 0.0f);
  }
  input.InjectMouse({900, 600}, 0, false);
  Settle();
  EXPECT_FLOAT_EQ(s->x(), 0);
  // And past the last one, whatever the build's level count.
  const int levels = s->levelCount();
  Unlock(levels, levels);
  Open("AreaScene");
  s = strip();
  const float last = -kHalf * static_cast<float>(s->levelCount() - 1);
  EXPECT_FLOAT_EQ(s->x(), last);
  input.InjectMouse({900, 600}, 0, true);
  Frames(1);
  for (float x = 860; x >= 200; x -= 40) {
    input.InjectMouse({x, 600});
    Frames(1);
    EXPECT_GE(s->x(), last);
  }
  input.InjectMouse({200, 600}, 0, false);
  Settle();
  EXPECT_FLOAT_EQ(s->x(), last);
}

TEST_F(LevelList, TapsKeysAndTheWheelStepOneLevel) {
  Unlock(3, 1);
  Open("AreaScene");
  AkLevelScroll* s = strip();
  ClickAt({1200, 400});  // near the right edge
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 2);
  ClickAt({700, 60});  // in the bottom strip: nothing
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 2);
  ClickAt({40, 400});
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 1);
  ClickAt({40, 400});  // the first level has nothing to its left
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 1);
  Key("right");
  Settle();
  Key("right");
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 3);
  EXPECT_FLOAT_EQ(s->x(), -2 * kHalf);
  input.InjectMouseWheel({0, 1});
  Frames(1);
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 2);
  // A tap off the middle that is not near an edge does nothing.
  ClickAt({1000, 400});
  Settle();
  EXPECT_EQ(s->MiddleLevel(), 2);
  EXPECT_EQ(Scene(), "AreaScene");
  // Enter starts the middle level; Escape would have gone home.
  Key("return");
  ASSERT_TRUE(UntilScene("level_2"));
  EXPECT_EQ(store().GetInt(keys::kSelectedLevel, 0), 2);
  EXPECT_EQ(Constant_Init::LevelSelection, 2);
}

TEST_F(LevelList, ATapOnTheMiddleLevelStartsItAndEscapeGoesHome) {
  Open("AreaScene");
  ClickAt({640, 360});
  ASSERT_TRUE(UntilScene("level_1"));
  EXPECT_EQ(Constant_Init::LevelSelection, 1);
  Open("AreaScene");
  Key("escape");
  EXPECT_TRUE(UntilScene("FirstScene"));
}

TEST_F(LevelList, TheGridStartsUnlockedLevelsAndAlertsOnLockedOnes) {
  Open("LevelSelection");
  Click("Grid/Grid/LevelButton_4");
  EXPECT_EQ(Monitor::responseHeading, "Stage Unrevealed!");
  CloseAlert();
  Click("Grid/Grid/LevelButton_2");

  EXPECT_EQ(Monitor::responseHeading, "Stage Locked!");
  CloseAlert();
  Click("Grid/Grid/LevelButton_1");
  EXPECT_TRUE(UntilScene("level_1"));
}

}  // namespace
}  // namespace kvtest
