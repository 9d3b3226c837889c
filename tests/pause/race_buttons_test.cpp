// The numbered buttons of the overlay in a race: pause and resume, the
// disabled buttons behind an alert, look-back, the time scale left by the
// scene-changing buttons, and the pause on a lost window focus.
#include <gtest/gtest.h>

#include "game/state/keys.h"
#include "game/vehicles/car_user_control.h"
#include "game/vehicles/player_jump.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "pause/pause_fixture.h"

namespace kvtest {
namespace {

using kelvane::ButtonResponder;

class RaceButtons : public PauseTest {
 protected:
  void SetUp() override { LoadRace(); }
  // A numbered button of 100 x 100 above the middle of the overlay (clear of
  // the HUD's and the panels' own buttons), as a scene would place it.
  ButtonResponder* MakeButton(int number) {
    kv::GameObject* o = world.CreateObject("TestButton" + std::to_string(number), &world.Find("Overlay")->transform());
    o->SetActive(false);
    o->AddComponent<kv::RectTransform>()->sizeDelta = {100, 100};
    o->AddComponent<kv::Image>();
    auto* b = o->AddComponent<ButtonResponder>();
    b->buttonNumber = number;
    o->SetActive(true);
    o->GetComponent<kv::RectTransform>()->SetAnchoredPosition({0, 250});
    Frames(1);
    return b;
  }
};

// The overlay's numbered buttons, and each one's hit rectangle (centred on
// its position) lying on the rectangle it is drawn in.
TEST_F(RaceButtons, TheOverlayWiresItsButtonsWhereTheyAreDrawn) {
  const std::pair<const char*, int> wiring[] = {
      {"GameplayInterface/PauseButton", 5}, {"GameplayInterface/LookBackButton", 4},
      {"GameplayInterface/JumpButton", 11}, {"PauseMenu/Resume", 6},
      {"PauseMenu/Restart", 7},             {"PauseMenu/Home", 3},
      {"GameWinMenu/Next", 8},              {"GameWinMenu/Replay", 7},            {"GameWinMenu/Home", 3},
      {"GameLooseMenu/Retry", 7},           {"GameLooseMenu/Home", 3},
      {"ResponseAlert/Ok", 100},            {"ResponseAlert222/Ok", 100},
  };
  int seen = 0;
  for (auto* b : world.FindObjectsOfType<ButtonResponder>(true)) {
    const std::string path = b->gameObject().name();
    const kv::Transform* panel = b->transform().parent();
    const std::string full = (panel ? panel->gameObject().name() + "/" : std::string()) + path;
    bool known = false;
    for (auto& [p, n] : wiring)
      if (full == p) {
        known = true;
        ++seen;
        EXPECT_EQ(b->buttonNumber, n) << full;
      }
    EXPECT_TRUE(known) << full;
    const kv::render::Rect r = b->gameObject().GetComponent<kv::RectTransform>()->ScreenRect();
    const kv::Vec3 at = b->transform().position();
    EXPECT_NEAR(at.x, r.x + r.w * 0.5f, 0.5f) << full;
    EXPECT_NEAR(at.y, r.y + r.h * 0.5f, 0.5f) << full;
  }
  EXPECT_EQ(seen, 13);
}

// A press and its release that reach the game between two frames are a
// click, with the mouse and with a finger.
TEST_F(RaceButtons, APressAndReleaseInOneFrameIsAClick) {
  RaceOn();
  for (const bool finger : {false, true}) {
    input.SetPlatform(finger ? kv::PlatformKind::kAndroid : kv::PlatformKind::kDesktop);
    for (const char* path : {"Overlay/GameplayInterface/PauseButton", "Overlay/PauseMenu/Resume"}) {
      const kv::Vec2 at = Centre(path);
      if (finger) {
        input.InjectTouch(3, kv::TouchPhase::kBegan, at);
        input.InjectTouch(3, kv::TouchPhase::kEnded, at);
      } else {
        input.InjectMouse(at, 0, true);
        input.InjectMouse(at, 0, false);
      }
      Frames(4);  // the interstitial the pause asks for comes and goes
    }
    EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing) << (finger ? "finger" : "mouse");
    EXPECT_EQ(interstitials, finger ? 2 : 1) << "paused once each";
  }
}

TEST_F(RaceButtons, PauseAndResumeFromTheRace) {
  RaceOn();
  Tap("Overlay/GameplayInterface/PauseButton");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused);
  EXPECT_DOUBLE_EQ(timeScale(), ButtonResponder::kPausedTimeScale);
  EXPECT_EQ(interstitials, 1);
  Frames(1);
  EXPECT_FALSE(Active("Overlay/GameplayInterface"));
  Tap("Overlay/PauseMenu/Resume");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_EQ(interstitials, 1);
}

TEST_F(RaceButtons, PauseActsOnlyWhileRacing) {
  // During the countdown the HUD and its pause button are up.
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  Tap("Overlay/GameplayInterface/PauseButton");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  // The crash alert (0), the doors shut (100) and the end panels hide the
  // HUD; the pause must not act there even if a click came through.
  auto* pause = Get<ButtonResponder>("Overlay/GameplayInterface/PauseButton");
  for (int s : {GameStatus::kIdle, GameStatus::kDoorsClosed, GameStatus::kWon, GameStatus::kWonResultsShown,
                GameStatus::kLost, GameStatus::kLostResultsShown, GameStatus::kPaused}) {
    Monitor::gameStatus = s;
    pause->OnButtonClicked();
    EXPECT_EQ(Monitor::gameStatus, s);
  }
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_EQ(interstitials, 0);
}

TEST_F(RaceButtons, AnOpenAlertLeavesOnlyItsCloseButtonWorking) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 42, 100}) {
    auto* b = MakeButton(n);
    Monitor::alertStatus = AlertStatus::kFirstUp;
    Frames(1);
    EXPECT_EQ(b->isEnabled, n == 100) << n;
    Monitor::alertStatus = AlertStatus::kNone;
    Frames(1);
    EXPECT_TRUE(b->isEnabled) << n;
    world.Destroy(&b->gameObject());
    Frames(1);
  }
  // The locked-level alert up: the pause button ignores a tap while racing,
  // the alert's OK closes it, and then the pause works again.
  RaceOn();
  Monitor::alertStatus = AlertStatus::kShowSecond;
  Frames(2);
  ASSERT_EQ(Monitor::alertStatus, AlertStatus::kSecondUp);
  Tap("Overlay/GameplayInterface/PauseButton");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  Tap("Overlay/ResponseAlert222/Ok");
  EXPECT_EQ(Monitor::alertStatus, AlertStatus::kNone);
  Tap("Overlay/GameplayInterface/PauseButton");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused);
}

TEST_F(RaceButtons, LookBackWhileHeld) {
  RaceOn();
  const kv::Vec2 at = Centre("Overlay/GameplayInterface/LookBackButton");
  Touch(kv::TouchPhase::kBegan, at);
  EXPECT_TRUE(Monitor::backCam);
  Touch(kv::TouchPhase::kStationary, at);
  EXPECT_TRUE(Monitor::backCam);
  Touch(kv::TouchPhase::kMoved, at + kv::Vec2(-300, 0));  // slides off
  EXPECT_FALSE(Monitor::backCam);
  Touch(kv::TouchPhase::kEnded, at + kv::Vec2(-300, 0));
  Touch(kv::TouchPhase::kBegan, at);
  EXPECT_TRUE(Monitor::backCam);
  Touch(kv::TouchPhase::kEnded, at);  // released on it: clicked
  EXPECT_FALSE(Monitor::backCam);
}

TEST_F(RaceButtons, SceneChangesAndTheTimeScale) {
  struct Case {
    int number;
    const char* scene;  // the scene asked for
    bool resetsTime;    // the button itself sets time going (the menus then do so on their own too)
    bool loading;       // behind the loading screen
  } cases[] = {
      {1, "AreaScene", false, true}, {2, "HelpScene", false, true}, {3, "FirstScene", true, true},
      {7, "level_1", true, false},   {8, "level_2", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    if (world.scenes().active().name != "level_1") {
      Load("level_1");
      Frames(1);
    }
    auto* b = MakeButton(c.number);
    world.store().SetInt(kelvane::keys::kSelectedLevel, 2);  // as after winning level 1
    const int sceneId = world.scenes().active().id;
    Monitor::gameStatus = GameStatus::kPaused;
    world.time().timeScale = ButtonResponder::kPausedTimeScale;
    LogCapture log;
    const kv::Vec2 at = Centre(b->gameObject().name());
    Touch(kv::TouchPhase::kBegan, at);
    Touch(kv::TouchPhase::kEnded, at);
    // Every scene these buttons lead to runs at time scale 1: the buttons
    // that say so set it, and a menu scene sets it when it opens.
    (void)c.resetsTime;
    EXPECT_DOUBLE_EQ(timeScale(), 1.0);
    const kv::SceneInfo& now = world.scenes().active();
    EXPECT_EQ(now.name, c.scene);
    if (now.name == c.scene) {
      EXPECT_NE(now.id, sceneId);  // loaded afresh
    } else {
      EXPECT_EQ(now.id, sceneId);  // the missing scene failed and the race stayed
      EXPECT_TRUE(log.Contains(c.scene)) << log.Joined();
    }
    if (c.loading) {
      EXPECT_EQ(Monitor::alertStatus, AlertStatus::kLoading);
      EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);
    }
    Monitor::alertStatus = AlertStatus::kNone;
    if (world.Find(b->gameObject().name())) world.Destroy(&b->gameObject());
    world.time().timeScale = 1;
    Frames(2);
  }
  // Resume also puts time back.
  auto* resume = MakeButton(6);
  world.time().timeScale = ButtonResponder::kPausedTimeScale;
  Tap(resume->gameObject().name());
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
}

// The press acts once the frame's updates have run; the jump takes it up in
// the next frame, if a jump may start then.
TEST_F(RaceButtons, JumpOnlyWhenAllowedAndNotJumping) {
  auto* b = MakeButton(11);
  Get<kelvane::CarUserControl>("PlayerCar")->SetEnabled(false);  // the bike at rest would forbid jumping
  struct Case {
    bool flag, condition, requested;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    kelvane::PlayerJump::jumpFlag = c.flag;
    kelvane::PlayerJump::jumpCondition = c.condition;
    kelvane::PlayerJump::jumpButton = false;
    b->OnButtonClicked();
    EXPECT_FALSE(kelvane::PlayerJump::jumpButton) << "not before the frame's end";
    Frames(2);
    EXPECT_EQ(kelvane::PlayerJump::jumpButton || (kelvane::PlayerJump::jumpFlag && !c.flag), c.requested)
        << c.flag << c.condition;
    kelvane::PlayerJump::jumpFlag = false;
  }
}

TEST_F(RaceButtons, LosingTheFocusPausesOnlyARunningRace) {
  // Countdown: nothing.
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  input.InjectFocus(false);
  Frames(1);
  input.InjectFocus(true);
  Frames(1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  // Behind the crash alert (status 0): nothing.
  Monitor::gameStatus = GameStatus::kIdle;
  input.InjectFocus(false);
  Frames(1);
  input.InjectFocus(true);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kIdle);
  EXPECT_EQ(interstitials, 0);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);
  // Racing: paused as by the pause button.
  Monitor::gameStatus = GameStatus::kCountdown;
  RaceOn();
  input.InjectFocus(false);
  Frames(1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused);
  EXPECT_DOUBLE_EQ(timeScale(), ButtonResponder::kPausedTimeScale);
  EXPECT_EQ(interstitials, 1);
  // Coming back leaves the pause menu up until the player resumes.
  input.InjectFocus(true);
  Frames(2);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused);
  EXPECT_TRUE(Active("Overlay/PauseMenu"));
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// The keys do what a tap on their buttons does, through the buttons: Escape
// pauses and resumes only a running race, Space asks for a jump only where
// the jump button is shown, R holds the rear view, Enter continues from the
// crash alert.
TEST_F(RaceButtons, KeysWorkTheButtons) {
  auto tap = [this](const char* key) {
    input.InjectKey(key, true);
    Frames(1);
    input.InjectKey(key, false);
    Frames(1);
  };
  tap("escape");  // the countdown: no pause
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  RaceOn();
  tap("escape");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused);
  tap("p");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  EXPECT_DOUBLE_EQ(timeScale(), 1.0);

  // Jumping allowed (the bike at rest would forbid it: hold it off).
  Get<kelvane::CarUserControl>("PlayerCar")->SetEnabled(false);
  kelvane::PlayerJump::jumpCondition = true;
  auto jumped = [] { return kelvane::PlayerJump::jumpButton || kelvane::PlayerJump::jumpFlag; };
  tap("space");  // level 1 shows no jump button
  EXPECT_FALSE(jumped());
  MakeButton(11);
  tap("space");
  EXPECT_TRUE(jumped());

  input.InjectKey("r", true);
  Frames(1);
  EXPECT_TRUE(Monitor::backCam);
  input.InjectKey("r", false);
  Frames(1);
  EXPECT_FALSE(Monitor::backCam);

  // An open alert shuts the pause button off, and its key with it.
  Monitor::alertStatus = kelvane::AlertStatus::kFirstUp;
  Frames(1);
  tap("escape");
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
}

}  // namespace
}  // namespace kvtest
