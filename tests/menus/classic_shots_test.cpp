// The classic screens drawn offscreen: each screen shows its own picture
// (checked by a few pixels), and with KELVANE_SHOT_DIR set the frames are
// kept as PNGs for the docs. Only the captured frames are drawn.
#include <gtest/gtest.h>

#include "game/menus/legacy/cover_flow.h"
#include "game/menus/legacy/first_screen.h"
#include "platform/core/game_object.h"
#include "platform/ui/legacy_gui.h"
#include "support/captured_frames.h"
#include "support/game_harness.h"
#include "support/shots.h"

namespace kvtest {
namespace {

using kv::TouchPhase;

// Walks the classic scenes with injected touches or clicks and, at each stop, draws one frame and
// measures how much of it lies near an expected colour. Shot leaves that frame in `frame`, so a
// pixel check after it reads the picture of the latest Shot. Going back from a screen is followed
// by an Advance, so that the transition is over before the next Tap looks up its button.
class ClassicShots : public RaceTest {
 protected:
  ClassicShots() : RaceTest(OffscreenRenderer()) {}
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without the GL backend
    // reports a skip instead of failed pixel checks.
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
  }
  void Tap(const std::string& name) {
    const kv::render::Rect r = world.Find(name)->GetComponent<kv::GuiTexture>()->ScreenRect(kv::ScreenSize(world));
    const kv::Vec2 at(r.x + r.w / 2, r.y + r.h / 2);
    input.InjectTouch(1, TouchPhase::kBegan, at);
    Frames(1);
    input.InjectTouch(1, TouchPhase::kEnded, at);
    Frames(1);
  }
  // Runs the next frame, drawn, keeps it and returns the share of sampled
  // pixels near `rgb`.
  float Shot(const std::string& file, uint32_t rgb) {
    EXPECT_TRUE(captured.Next(frame));
    KeepShot(frame, file);
    int hits = 0, all = 0;
    // Samples every 8th pixel both ways: a 1280 by 720 frame gives 160 x 90 = 14400 samples, so a
    // floor of 0.001 needs at least 15 hits.
    for (int y = 0; y < frame.height; y += 8)
      for (int x = 0; x < frame.width; x += 8, ++all) {
        const kv::Color c = frame.At(x, y);
        // A sample counts only if all three channels are within 0.1 of the wanted colour. For
        // 0x35353D red is 53 / 255 = 0.21, so about 0.11 to 0.31 passes.
        hits += std::abs(c.r - ((rgb >> 16) & 255) / 255.0f) < 0.1f && std::abs(c.g - ((rgb >> 8) & 255) / 255.0f) < 0.1f &&
                std::abs(c.b - (rgb & 255) / 255.0f) < 0.1f;
      }
    return static_cast<float>(hits) / static_cast<float>(all);
  }
  // Built from the base's members during construction, so `graphics` has to be set by the base
  // constructor; SetUp would be too late.
  CapturedFrames captured{world, *graphics};
  kv::render::Image frame;
};

TEST_F(ClassicShots, TheClassicMainMenuScreens) {
  Load("FirstScreen");
  Frames(2);
  auto* menu = kelvane::firstscreenbuttonlistner::instance;
  ASSERT_NE(menu, nullptr);
  EXPECT_GT(Shot("classic_splash.png", 0x35353D), 0.05f) << "the road of the splash";
  Tap("FirstScreen");
  Advance(0.3);
  EXPECT_GT(Shot("classic_main_menu.png", 0xFFFFFF), 0.01f) << "the start plate";
  Tap("StartButton");
  EXPECT_GT(Shot("classic_track_screen.png", 0x5FA83C), 0.005f) << "the meadow of level 1's cover";
  Tap("NextButton");
  Advance(0.5);
  for (int i = 0; i < 3; ++i) Tap("CarRightButton");  // lime
  EXPECT_GT(Shot("classic_bike_screen.png", 0x12305A), 0.3f) << "the bike stands before the camera's backdrop";
  Tap("BackButton_CarDisplay");
  Advance(0.3);
  Tap("HelpButton");
  EXPECT_GT(Shot("classic_help_screen.png", 0x6DB4F0), 0.05f) << "the phone's screen";
  Tap("HelpScreen");
  Advance(0.3);
  Tap("MoreAppButton");
  EXPECT_GT(Shot("classic_more_apps.png", 0xFFFFFF), 0.005f);
  Tap("MoreAppBackButton");
  Advance(0.3);
  Tap("LanguageButton");
  Tap("italy");
  EXPECT_GT(Shot("classic_language_screen.png", 0xFFD23A), 0.001f) << "the marker round the chosen flag";
}

// The longest texts, in German: they stay inside the screen.
TEST_F(ClassicShots, TheClassicMenuInGerman) {
  // Stored before the load, so the scene finds the language when it opens.
  world.store().SetInt("SelectedLang", 2);
  Load("FirstScreen");
  Frames(2);
  Tap("FirstScreen");
  Advance(0.3);
  EXPECT_GT(Shot("classic_main_menu_de.png", 0xFFFFFF), 0.01f);
  Tap("HelpButton");
  EXPECT_GT(Shot("classic_help_screen_de.png", 0x6DB4F0), 0.05f);
  // No text runs off the screen's sides: the outermost columns stay backdrop.
  for (int y = 0; y < frame.height; y += 4)
    for (const int x : {2, frame.width - 3}) {
      // `frame` still holds the help screen here, so the main menu's picture is not part of this
      // check.
      const kv::Color c = frame.At(x, y);
      EXPECT_FALSE(c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) << "white text at the edge, row " << y;
    }
}

TEST_F(ClassicShots, TheCarouselAndThePicker) {
  Load("CoverFlow");
  Frames(2);
  kelvane::FlowView::instance->Flow(1);
  Advance(0.6);
  EXPECT_GT(Shot("classic_carousel.png", 0x0D2447), 0.3f) << "the backdrop round the covers";
  Load("LevelScene");
  Frames(2);
  EXPECT_GT(Shot("classic_help_overlay.png", 0xFFD23A), 0.002f) << "the blinking tap-to-continue";
  Tap("HelpOverlay");
  Frames(2);
  EXPECT_GT(Shot("classic_area_picker.png", 0xFFB347), 0.002f) << "level 1's open tile";
}

TEST_F(ClassicShots, TheSettingsCarryTheClassicMenuEntry) {
  input.SetPlatform(kv::PlatformKind::kDesktop);
  Load("FirstScene");
  Frames(2);
  auto click = [&](const std::string& path) {
    // The transform's position serves directly as screen pixels. The pointer rests there for a
    // frame before the press, and press and release get separate frames.
    const kv::Vec3 p = world.Find(path)->transform().position();
    input.InjectMouse({p.x, p.y});
    Frames(1);
    input.InjectMouse({p.x, p.y}, 0, true);
    Frames(1);
    input.InjectMouse({p.x, p.y}, 0, false);
    Frames(2);
  };
  click("Menu/MainPanel/Settings");
  Advance(0.5);
  EXPECT_GT(Shot("classic_menu_entry.png", 0xFFFFFF), 0.005f);
}

}  // namespace
}  // namespace kvtest
