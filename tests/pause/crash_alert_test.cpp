// The crash alert of a level: it opens once per crash behind a non-idle
// screen, stands time still, and its continue, restart and home buttons.
#include <gtest/gtest.h>

#include <optional>

#include "game/crashes/hit_walls.h"
#include "game/crashes/respawn_player.h"
#include "game/race/crash_alert.h"
#include "platform/ui/widgets.h"
#include "pause/pause_fixture.h"
#include "pause/promo_double.h"

namespace kvtest {
namespace {

using kelvane::ButtonHandler;

constexpr const char* kAlert = "CrashAlertCanvas/CrashAlert";

class CrashAlert : public PauseTest {
 protected:
  void SetUp() override {
    LoadRace();
    RaceOn();
  }
  // The crash handler's end state: the doors have shut (100) and the race
  // waits for the player.
  void Crash() {
    Monitor::gameStatus = GameStatus::kDoorsClosed;
    Constant_Init::gameState = GameState::kCrashed;
  }
  // Crashes and waits until the alert stands time still.
  void OpenAlert() {
    Crash();
    Frames(1);
    Advance(ButtonHandler::kAlertDelay + 0.02);
    ASSERT_TRUE(Active(kAlert));
  }
  std::string Tip() { return Get<kv::Text>(std::string(kAlert) + "/HelpText")->text; }
};

TEST_F(CrashAlert, OpensOncePerCrashAndFreezesTimeAfterATenth) {
  EXPECT_FALSE(Active(kAlert));
  Crash();
  Frames(1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);
  EXPECT_EQ(interstitials, 1);
  EXPECT_FALSE(Active(kAlert));  // not yet: it waits a tenth of a second
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  Advance(0.05);
  EXPECT_FALSE(Active(kAlert));
  Advance(0.07);
  EXPECT_TRUE(Active(kAlert));
  EXPECT_DOUBLE_EQ(timeScale(), ButtonHandler::kAlertTimeScale);
  const std::string tip = Tip();
  EXPECT_TRUE(tip == "Tip : Use brakes for sharp turn." || tip == "Tip : Jump over the hurdles." ||
              tip == "Tip : Use brakes to control Speed.")
      << tip;
  Frames(30);
  EXPECT_EQ(interstitials, 1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);
}

TEST_F(CrashAlert, ACrashBehindAnIdleScreenOpensNoAlert) {
  Monitor::gameStatus = GameStatus::kIdle;  // e.g. the loading screen
  Constant_Init::gameState = GameState::kCrashed;
  Frames(1);
  Advance(0.3);
  EXPECT_FALSE(Active(kAlert));
  EXPECT_EQ(interstitials, 0);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
}

TEST_F(CrashAlert, ContinueRidesOnTheNextFrame) {
  PromoLog promo;
  FakePromoCanvas canvas(promo);
  kelvane::HitWalls walls;
  kelvane::RespawnPlayer respawn;
  kelvane::HitWalls::instance = &walls;
  kelvane::RespawnPlayer::instance = &respawn;
  OpenAlert();
  Tap(std::string(kAlert) + "/Continue");  // clicked in the second of the two frames
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_TRUE(walls.got_hit);
  EXPECT_TRUE(walls.crashed);
  EXPECT_TRUE(respawn.respawn);
  EXPECT_EQ(promo.calls, "hide:canvas ");
  EXPECT_TRUE(Active(kAlert));  // closed by the next frame
  Frames(1);
  EXPECT_FALSE(Active(kAlert));
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  kelvane::HitWalls::instance = nullptr;
  kelvane::RespawnPlayer::instance = nullptr;
  // The doors slide open again behind it.
  Advance(0.6);
  const float left = world.Find("Overlay/LeftFrame")->transform().position().x;
  EXPECT_LT(left, 0.0f);
  // A second crash opens the alert again.
  OpenAlert();
  EXPECT_EQ(interstitials, 2);
}

TEST_F(CrashAlert, ContinueWithoutACrashHandlerStillRidesOn) {
  OpenAlert();
  Tap(std::string(kAlert) + "/Continue");
  Frames(1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  EXPECT_FALSE(Active(kAlert));
}

TEST_F(CrashAlert, RestartReloadsTheLevel) {
  PromoLog promo;
  FakePromoCanvas canvas(promo);
  OpenAlert();
  const int id = world.scenes().active().id;
  Tap(std::string(kAlert) + "/Restart");
  EXPECT_EQ(world.scenes().active().name, "level_1");
  EXPECT_NE(world.scenes().active().id, id);
  EXPECT_EQ(promo.calls, "hide:canvas ");
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);  // the level's own creation puts time back
  Frames(1);
  EXPECT_FALSE(Active(kAlert));  // the fresh level's alert is hidden at its start
}

// Home from the crash alert reaches the main menu with time running again
// (the alert had stood it still).
TEST_F(CrashAlert, HomeReachesTheMenuWithTimeRunning) {
  PromoLog promo;
  FakePromoCanvas canvas(promo);
  OpenAlert();
  Tap(std::string(kAlert) + "/Home");
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_EQ(promo.calls, "show:main ");
  EXPECT_EQ(world.scenes().active().name, "FirstScene");
  Frames(3);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);
  EXPECT_FALSE(Active("Overlay/GameplayInterface"));
}

}  // namespace
}  // namespace kvtest
