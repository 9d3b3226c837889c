// The race's overlay screens as a player meets them, offscreen, by pixels:
// the autopilot rides a real race (physics on) until the screen comes up the
// way the game brings it up: the pause button, a crash into a wall, a rider
// knocked out at a checkpoint. The ride runs headless (the renderer idle) and
// only the captured frames are drawn. With KELVANE_SHOT_DIR set, each frame is
// also kept there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/crashes/change_player_color.h"
#include "game/race/crash_alert.h"
#include "game/vehicles/autopilot.h"
#include "pause/pause_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/widgets.h"
#include "support/captured_frames.h"
#include "support/shots.h"
#include "support/wall_ahead.h"

namespace kvtest {
namespace {

class RaceScreens : public PauseTest {
 protected:
  // A desktop, so that the autopilot steers (on a phone the tilt does).
  RaceScreens() : PauseTest(OffscreenRenderer(), kRaceServices) {
    input.SetPlatform(kv::PlatformKind::kDesktop);
  }
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
  }
  // The overlay and the level, the autopilot on the player's bike, ridden
  // through the countdown and `seconds` into the race.
  void Ride(const std::string& level, double seconds) {
    Load("Essential");
    Load(level);
    kv::GameObject* bike = world.Find("PlayerCar");
    ASSERT_NE(bike, nullptr);
    bike->AddComponent<kelvane::Autopilot>();
    Frames(1);
    Until([] { return Monitor::gameStatus == GameStatus::kRacing; }, 12);
    ASSERT_EQ(Monitor::gameStatus, GameStatus::kRacing);
    Frames(static_cast<int>(seconds / kStep), kStep);
  }
  // Coarse frames (few to draw; physics keeps its fixed steps) until `done`,
  // at most `seconds` of game time.
  void Until(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep) && !done(); ++i) Frames(1, kStep);
  }
  // Runs the next frame of `dt`, drawn, and keeps it in `frame`.
  void Capture(const std::string& shot, double dt = 1.0 / 60) {
    ASSERT_TRUE(captured.Next(frame, dt));
    KeepShot(frame, shot);
  }
  // Share of the pixels of a box (pixels from the top-left) that pass `test`.
  template <class F>
  float Share(int x0, int y0, int x1, int y1, F test) const {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++all) hits += test(frame.At(x, y)) ? 1 : 0;
    return static_cast<float>(hits) / static_cast<float>(all);
  }
  // Near `rgb` on every channel.
  static std::function<bool(const kv::Color&)> Near(uint32_t rgb, float tol = 0.08f) {
    return [rgb, tol](const kv::Color& c) {
      return std::abs(c.r - ((rgb >> 16) & 255) / 255.0f) < tol && std::abs(c.g - ((rgb >> 8) & 255) / 255.0f) < tol &&
             std::abs(c.b - (rgb & 255) / 255.0f) < tol;
    };
  }
  static bool White(const kv::Color& c) { return std::min({c.r, c.g, c.b}) > 0.9f; }

  static constexpr double kStep = 1.0 / 30;
  CapturedFrames captured{world, *graphics};
  kv::render::Image frame;
};

constexpr uint32_t kPanel = 0x16203a, kOrange = 0xff7a1a, kBlue = 0x2f80ed, kPurple = 0x9b5de5;

// Pause mid-race: the race dimmed behind the panel, its title and three
// buttons stacked in the middle of the screen, captions readable.
TEST_F(RaceScreens, ThePauseMenuOverTheRace) {
  Ride("level_1", 6);
  input.SetPlatform(kv::PlatformKind::kAndroid);  // a finger on the pause button
  Tap("Overlay/GameplayInterface/PauseButton");
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kPaused);
  Frames(1);
  Capture("pause_menu.png");
  EXPECT_FALSE(Active("Overlay/GameplayInterface"));
  // Resume, restart and home from the top, each with white caption letters.
  EXPECT_GT(Share(540, 300, 740, 340, Near(kOrange)), 0.5f) << "resume";
  EXPECT_GT(Share(540, 380, 740, 420, Near(kBlue)), 0.5f) << "restart";
  EXPECT_GT(Share(540, 460, 740, 500, Near(kPurple)), 0.5f) << "home";
  for (int y : {320, 400, 480}) EXPECT_GT(Share(560, y - 14, 720, y + 14, White), 0.08f) << "caption at " << y;
  EXPECT_GT(Share(500, 215, 780, 260, White), 0.08f) << "the title";
  // The panel, centred, on both sides of the buttons.
  EXPECT_GT(Share(380, 260, 500, 520, Near(kPanel, 0.12f)), 0.9f);
  EXPECT_GT(Share(780, 260, 900, 520, Near(kPanel, 0.12f)), 0.9f);
}

// Riding into a wall: the rider is thrown off, the doors close and the alert
// stands over them with a riding tip and restart, continue and home.
TEST_F(RaceScreens, TheCrashAlertAfterRidingIntoAWall) {
  Ride("level_1", 3);
  kv::GameObject* bike = world.Find("PlayerCar");
  PutWallAhead(world, bike->transform(), 8.0f);
  // Half a second into the crash the fall is on screen: the road and the
  // sky all across, no door yet.
  Until([] { return Constant_Init::gameState == GameState::kCrashing; }, 6);
  ASSERT_EQ(Constant_Init::gameState, GameState::kCrashing);
  Frames(14, kStep);
  Capture("crash_fall.png", kStep);
  auto dark = [](const kv::Color& c) { return std::max({c.r, c.g, c.b}) < 0.25f; };
  auto sky = [](const kv::Color& c) { return c.b > 0.6f && c.b > c.r; };
  EXPECT_LT(Share(0, 0, 300, 720, dark), 0.3f) << "the fall is seen";
  EXPECT_LT(Share(980, 0, 1280, 720, dark), 0.3f) << "the fall is seen";
  EXPECT_GT(Share(460, 130, 820, 190, sky), 0.5f) << "the sky over the fall";
  Until([this] { return Active("CrashAlertCanvas/CrashAlert"); }, 6);
  ASSERT_TRUE(Active("CrashAlertCanvas/CrashAlert"));
  Frames(1);
  Capture("crash_alert.png");
  const std::string tip = Get<kv::Text>("CrashAlertCanvas/CrashAlert/HelpText")->text;
  EXPECT_EQ(tip.rfind("Tip : ", 0), 0u) << tip;
  // Title and tip in white letters on the panel.
  EXPECT_GT(Share(460, 220, 820, 270, White), 0.08f) << "the title";
  EXPECT_GT(Share(380, 315, 900, 355, White), 0.05f) << "the tip";
  // Restart, continue and home along the bottom of the panel.
  EXPECT_GT(Share(380, 432, 500, 440, Near(kBlue)), 0.6f) << "restart";
  EXPECT_GT(Share(580, 432, 700, 440, Near(kOrange)), 0.6f) << "continue";
  EXPECT_GT(Share(780, 432, 900, 440, Near(kPurple)), 0.6f) << "home";
  // The closed doors all round the panel.
  EXPECT_GT(Share(0, 0, 300, 720, dark), 0.95f);
  EXPECT_GT(Share(980, 0, 1280, 720, dark), 0.95f);
}

// Restart on the crash alert: the doors that closed over the crash open for
// the new race, which shows all across the screen.
TEST_F(RaceScreens, RestartFromTheCrashAlertShowsTheRace) {
  Ride("level_1", 3);
  kv::GameObject* bike = world.Find("PlayerCar");
  PutWallAhead(world, bike->transform(), 8.0f);
  Until([this] { return Active("CrashAlertCanvas/CrashAlert"); }, 6);
  ASSERT_TRUE(Active("CrashAlertCanvas/CrashAlert"));
  input.SetPlatform(kv::PlatformKind::kAndroid);  // a finger on Restart
  Tap("CrashAlertCanvas/CrashAlert/Restart");
  Frames(1);
  ASSERT_FALSE(Active("CrashAlertCanvas/CrashAlert"));
  input.SetPlatform(kv::PlatformKind::kDesktop);
  Until([] { return Monitor::gameStatus == GameStatus::kRacing; }, 12);
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  Frames(9, kStep);
  Capture("restart_after_crash.png", kStep);
  // Sky above, road and grass below, on both sides: no door in the way.
  auto dark = [](const kv::Color& c) { return std::max({c.r, c.g, c.b}) < 0.25f; };
  auto sky = [](const kv::Color& c) { return c.b > 0.6f && c.b > c.r; };
  EXPECT_LT(Share(0, 0, 300, 720, dark), 0.3f);
  EXPECT_LT(Share(980, 0, 1280, 720, dark), 0.3f);
  EXPECT_GT(Share(290, 130, 460, 190, sky), 0.5f) << "sky on the left";
  EXPECT_GT(Share(760, 130, 940, 180, sky), 0.5f) << "sky on the right";  // beside the trees by the road
}

// The knock-out race: the last rider to reach the first checkpoint is out,
// and the announcement rises over the race in the middle of the screen.
TEST_F(RaceScreens, TheKnockOutAnnouncementOverTheRace) {
  Ride("level_4", 1);
  auto* announce = Get<kelvane::ChangePlayerColor>("KnockOutLabel");
  ASSERT_NE(announce, nullptr);
  Until([announce] { return announce->showing; }, 40);
  ASSERT_TRUE(announce->showing);
  const std::string said = announce->label_knockOut->text;
  EXPECT_TRUE(said.rfind("Opponent ", 0) == 0 && said.ends_with(" Knocked Out")) << said;
  Frames(14);  // a quarter of a second in all: the label has risen some 30 units
  Capture("knockout_message.png");
  // Yellow letters centred above the bike, clear of the HUD at the top.
  const auto yellow = Near(0xffcb2e, 0.12f);
  EXPECT_GT(Share(340, 210, 940, 290, yellow), 0.05f);
  EXPECT_LT(Share(0, 210, 300, 290, yellow), 0.01f);
  EXPECT_LT(Share(980, 210, 1280, 290, yellow), 0.01f);
}

}  // namespace
}  // namespace kvtest
