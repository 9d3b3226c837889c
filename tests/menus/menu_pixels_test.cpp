// The menus and the win panel as drawn, offscreen, in English and German:
// the main menu, its settings and statistics panels, the level list, the
// help screen and the win panel of a first race. With KELVANE_SHOT_DIR set,
// each frame is also kept there as a PNG (docs/images). Only the captured
// frames are drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "game/localization/strings.h"
#include "game/vehicles/autopilot.h"
#include "menus/menu_fixture.h"
#include "support/captured_frames.h"
#include "support/shots.h"

namespace kvtest {
namespace {

class MenuPixels : public MenuTest, public ::testing::WithParamInterface<const char*> {
 protected:
  MenuPixels() : MenuTest(OffscreenRenderer()) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
    store().SetInt(keys::kSelectedLang, std::string(GetParam()) == "de" ? 2 : 0);
  }
  // Runs the next frame, drawn, and keeps it in `frame`.
  void Capture(const std::string& shot) {
    ASSERT_TRUE(captured.Next(frame));
    KeepShot(frame, shot + "_" + GetParam() + ".png");
  }
  // The frame's colour at a screen point (origin bottom left, as the UI's).
  kv::Color At(kv::Vec2 p) const {
    return frame.At(static_cast<int>(p.x), frame.height - 1 - static_cast<int>(p.y));
  }
  static bool Near(const kv::Color& c, uint32_t rgb, float tol = 0.1f) {
    return std::abs(c.r - ((rgb >> 16) & 255) / 255.0f) < tol && std::abs(c.g - ((rgb >> 8) & 255) / 255.0f) < tol &&
           std::abs(c.b - (rgb & 255) / 255.0f) < tol;
  }
  CapturedFrames captured{world, *graphics};
  kv::render::Image frame;
};

TEST_P(MenuPixels, TheMenusAndTheWinPanel) {
  // A few levels already won, to show stars and times on the list.
  for (int n = 1; n <= 3; ++n) store().SetInt(keys::Mission(n), 1);
  store().SetInt(keys::Stars(1), 3);
  store().SetInt(keys::Stars(2), 2);
  store().SetInt(keys::BestTime(1), 6543);
  store().SetInt(keys::BestTime(2), 7112);
  store().SetInt(keys::kSelectedLevel, 2);
  store().SetInt(keys::kFirstTimeFlag, 1);
  store().SetInt(keys::kOvertakeCount, 14);
  store().SetInt(keys::kNumberOneSecondsCount, 131);
  Open("FirstScene");
  Frames(10, 0.1);
  Capture("menu_main");
  EXPECT_TRUE(Near(At(Centre("Menu/MainPanel/Play") + kv::Vec2(-140, 0)), 0xff7a1a)) << "the orange Play button";
  Click("Menu/MainPanel/Settings");
  Frames(10, 0.1);
  Capture("menu_settings");
  EXPECT_TRUE(Near(At(Centre("Menu/SettingsPanel/MusicToggle") + kv::Vec2(-30, 0)), 0x21c7b0)) << "music on";
  Key("escape");
  Click("Menu/MainPanel/Statistics");
  Frames(10, 0.1);
  Capture("menu_statistics");
  Key("escape");
  Click("Menu/MainPanel/Help");
  ASSERT_TRUE(UntilScene("HelpScene"));
  Frames(10, 0.1);
  Capture("menu_help");
  Key("escape");
  ASSERT_TRUE(UntilScene("FirstScene"));
  Click("Menu/MainPanel/Play");
  ASSERT_TRUE(UntilScene("AreaScene"));
  Frames(10, 0.1);
  Capture("menu_levels");
  // Level 2 in the middle, with its two gold stars.
  EXPECT_TRUE(Near(At({640 - 102, 360 - 20}), 0xffcb2e, 0.15f)) << "the first star of level 2";
  // A race of level 2, won in first place: the panel types, pops its stars.
  store().SetInt(keys::kSelectedLevel, 1);
  Open("AreaScene");
  ClickAt({640, 360});
  ASSERT_TRUE(UntilScene("level_1"));
  kv::GameObject* bike = world.Find("PlayerCar");
  ASSERT_NE(bike, nullptr);
  bike->AddComponent<kelvane::Autopilot>();
  // Coarse frames: the physics keeps its fixed steps.
  for (int i = 0; i < 100 && Monitor::gameStatus != GameStatus::kRacing; ++i) Frames(1, 0.1);
  Frames(20, 0.1);
  Monitor::currentOvertakesCount = 3;
  Monitor::currentCrashCount = 1;
  Constant_Init::playerPosition = 1;
  Constant_Init::gameState = GameState::kWon;
  for (int i = 0; i < 100 && Monitor::gameStatus != GameStatus::kWonResultsShown; ++i) Frames(1, 0.1);
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kWonResultsShown);
  Frames(40, 0.1);  // typed, blinking, stars and badge in
  Capture("win_panel");
  EXPECT_TRUE(Near(At(Centre("Overlay/GameWinMenu/Star2")), 0xffcb2e, 0.15f)) << "the middle star popped in";
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuPixels, ::testing::Values("en", "de"));

}  // namespace
}  // namespace kvtest
