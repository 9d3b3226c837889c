// The classic area and level picker and its help overlay, through the scene.
#include <gtest/gtest.h>

#include "game/menus/legacy/legacy_buttons.h"
#include "game/menus/legacy/legacy_common.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/ui/legacy_gui.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

namespace keys = kelvane::keys;
using kv::TouchPhase;

// Plays the classic picker through its scene, with taps at the centres of its pictures or with
// keys. Progress is put in the store before Open, since the picker brings its own area and level
// keys up to date from the level list's keys as it opens. The tests then compare those keys with
// the tile pictures and with the level that starts. The help overlay covers the picker on the
// first visit of a run, so Open taps it away unless a test wants to look at it.
class LevelSceneTest : public RaceTest {
 protected:
  void Open(bool dismissHelp = true) {
    Load("LevelScene");
    Frames(2);
    // The overlay is up only once a run, so a later Open finds none and must not tap.
    if (dismissHelp && Active("HelpOverlay")) Tap(Centre("HelpOverlay"));
  }
  kv::Vec2 Centre(const std::string& path) {
    const kv::render::Rect r = Get<kv::GuiTexture>(path)->ScreenRect(kv::ScreenSize(world));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void Tap(kv::Vec2 at) {
    input.InjectTouch(1, TouchPhase::kBegan, at);
    Frames(1);
    input.InjectTouch(1, TouchPhase::kEnded, at);
    // Two frames after the release, so that a change of scene or picture has happened when the
    // test looks.
    Frames(2);
  }
  std::string Picture(const std::string& path) { return Get<kv::GuiTexture>(path)->texture; }
  int Levels() { return kelvane::legacy::LevelCount(world); }
};

TEST_F(LevelSceneTest, AFirstRunOpensOnlyAreaOneAndItsFirstLevel) {
  Open();
  kv::Store& s = world.store();
  EXPECT_EQ(s.GetInt(keys::kIsFirstTimePicker, -1), 0);
  // In these keys 0 means open, with no stars yet for a level, and -1 means locked; that is why
  // areas 2 to 5 read -1 below.
  EXPECT_EQ(s.GetInt(keys::Area(1), -1), 0);
  EXPECT_EQ(s.GetInt(keys::AreaLevel(1, 1), -1), 0);
  EXPECT_EQ(Picture("Picker/Level1"), "level_tile_0");
  // Area 1 holds six levels, but a smaller build has fewer tiles to check.
  for (int l = 2; l <= std::min(6, Levels()); ++l)
    EXPECT_EQ(Picture("Picker/Level" + std::to_string(l)), "level_tile_locked") << "level " << l;
  for (int a = 2; a <= 5; ++a) {
    EXPECT_EQ(s.GetInt(keys::Area(a), -1), -1);
    const std::string path = "Picker/Area" + std::to_string(a);
    // Area a starts after (a - 1) * 6 levels. With 8 levels, area 2 (6 < 8) shows its lock, while
    // area 3 (12 < 8 fails) is hidden.
    if ((a - 1) * 6 < Levels()) EXPECT_EQ(Picture(path), "legacy_plate_dim") << "area " << a << " shows its lock";
    else EXPECT_FALSE(Active(path) || Active(path + "Label")) << "area " << a << " has no level in this build";
  }
  // A locked level answers only with its lock pictures.
  if (Levels() >= 2) {
    Tap(Centre("Picker/Level2"));
    EXPECT_EQ(Picture("Picker/Level2"), "level_tile_locked");
    EXPECT_EQ(world.scenes().active().name, "LevelScene");
  }
}

TEST_F(LevelSceneTest, ThePickerFollowsTheLevelListsProgress) {
  kv::Store& s = world.store();
  s.SetInt(keys::Mission(2), 1);
  s.SetInt(keys::Stars(1), 3);
  s.SetInt(keys::Stars(2), 1);
  s.SetInt(keys::AreaLevel(1, 2), 2);  // never lowered
  Open();
  // The picker keeps the higher of its own value and the level list's stars: level 1 had no value
  // and takes 3, level 2 keeps its 2 over 1 star.
  EXPECT_EQ(s.GetInt(keys::AreaLevel(1, 1), -1), 3);
  EXPECT_EQ(s.GetInt(keys::AreaLevel(1, 2), -1), 2);
  EXPECT_EQ(Picture("Picker/Level1"), "level_tile_3");
  EXPECT_EQ(Picture("Picker/Level2"), "level_tile_2");
  // An open level starts the game's level of that number.
  Tap(Centre("Picker/Level2"));
  EXPECT_EQ(world.scenes().active().name, "level_2");
  EXPECT_EQ(kelvane::Constant_Init::LevelSelection, 2);
}

TEST_F(LevelSceneTest, TheHelpOverlayHoldsTheGameOnceARunAndBlinks) {
  Open(false);
  ASSERT_TRUE(Active("HelpOverlay"));
  EXPECT_FALSE(Active("Picker")) << "the screen under it is hidden while it is up";
  // Game time all but stops under the overlay, so the blinking below can only pass if it runs on
  // real time.
  EXPECT_DOUBLE_EQ(world.time().timeScale, 0.001);
  EXPECT_EQ(Get<kv::GuiText>("HelpOverlay/Help1")->text, "Hold To Slow the Vehicle");
  // The text blinks, 0.4 s on and 0.4 s off in real time.
  int changes = 0;
  bool shown = Active("HelpOverlay/TapToContinue");
  for (int i = 0; i < 120; ++i) {  // 2 s of real time
    Frames(1);
    if (Active("HelpOverlay/TapToContinue") != shown) ++changes, shown = !shown;
  }
  // 2 s at 0.4 s a phase make 5 changes; one more or less is allowed for where the count starts in
  // the cycle.
  EXPECT_GE(changes, 4);
  EXPECT_LE(changes, 6);
  Tap(Centre("HelpOverlay"));
  EXPECT_FALSE(Active("HelpOverlay"));
  EXPECT_TRUE(Active("Picker"));
  // Closing the overlay has to restore the time scale, or the next scene would crawl.
  EXPECT_DOUBLE_EQ(world.time().timeScale, 1.0);
  Open(false);
  EXPECT_FALSE(Active("HelpOverlay")) << "shown once a run";
  EXPECT_DOUBLE_EQ(world.time().timeScale, 1.0);
}

TEST_F(LevelSceneTest, AFlagStoresTheLanguageAndMovesTheGlow) {
  Open();
  Tap(Centre("Picker/Flag3"));
  EXPECT_EQ(world.store().GetInt(keys::kSelectedLang, -1), 3);
  EXPECT_EQ(kelvane::Constant_Init::SelectLanguage, 3);
  const kv::Vec2 glow = Centre("Picker/LanguageGlow"), flag = Centre("Picker/Flag3");
  EXPECT_NEAR(glow.x, flag.x, 1.0f);
  EXPECT_NEAR(glow.y, flag.y, 1.0f);
  // The screen's texts follow at once.
  Tap(Centre("Picker/Flag1"));
  // One more frame lets the labels pick up the new language before they are read.
  Frames(1);
  EXPECT_EQ(Get<kv::GuiText>("Picker/Area1Label")->text, "Zone 1");
  EXPECT_EQ(Get<kv::GuiText>("Picker/ToCoversLabel")->text, "Couvertures");
}

TEST_F(LevelSceneTest, KeysMoveAMarkerAndEnterPressesTheMarkedButton) {
  Open();
  auto key = [&](kv::Key k) {
    input.InjectKey(k, true);
    Frames(1);
    input.InjectKey(k, false);
    Frames(1);
  };
  // Looked up after Open, because the object belongs to the loaded scene.
  auto* focus = world.FindObjectOfType<kelvane::LegacyButtonFocus>();
  ASSERT_NE(focus, nullptr);
  key(kv::Key::kDown);
  ASSERT_NE(focus->focused(), nullptr);
  EXPECT_TRUE(Active("FocusMarker"));
  // Walk down to the level row and onto level 1, then start it.
  for (int i = 0; i < 6 && focus->focused()->gameObject().name() != "Level1"; ++i)
    key(focus->focused()->gameObject().name().rfind("Area", 0) == 0 || focus->focused()->gameObject().name() == "Back"
            ? kv::Key::kDown
            : kv::Key::kLeft);
  // The walk goes Down while an area or Back is marked and Left once it is in a lower row, for at
  // most six keys; this check fails if Level1 was not reached.
  ASSERT_EQ(focus->focused()->gameObject().name(), "Level1");
  key(kv::Key::kReturn);
  EXPECT_EQ(world.scenes().active().name, "level_1");
}

}  // namespace
}  // namespace kvtest
