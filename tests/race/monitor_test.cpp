// The race monitor over the real "Essential" overlay.
#include <gtest/gtest.h>

#include "game/race/monitor.h"
#include "game/state/keys.h"
#include "platform/ui/ui_particles.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

namespace AlertStatus = kelvane::AlertStatus;
namespace GameStatus = kelvane::GameStatus;
using kelvane::Monitor;

// Fixture for the checks on the running monitor. SetUp loads the overlay, runs one frame and takes
// the monitor from its static pointer; if that is null, the fatal assertion in SetUp keeps the
// test body from running, so the tests use `monitor` unchecked.
class MonitorTest : public GameTest {
 protected:
  void SetUp() override {
    Load("Essential");
    Frames(1);
    monitor = Monitor::delegateObject;
    ASSERT_NE(monitor, nullptr);
  }
  Monitor* monitor = nullptr;
  // Asks for activity in the hierarchy, so a panel that is itself active under an inactive parent
  // counts as hidden.
  bool Shown(kv::Transform* t) const { return t->gameObject().activeInHierarchy(); }
};

// A memory store that can be told its saving fails.
class FailingStore : public kv::Store {
 public:
  int32_t GetInt(std::string_view k, int32_t d) override { return inner_->GetInt(k, d); }
  void SetInt(std::string_view k, int32_t v) override { inner_->SetInt(k, v); }
  std::string GetString(std::string_view k, std::string_view d) override { return inner_->GetString(k, d); }
  void SetString(std::string_view k, std::string_view v) override { inner_->SetString(k, v); }
  bool HasKey(std::string_view k) override { return inner_->HasKey(k); }
  void DeleteAll() override { inner_->DeleteAll(); }
  // The flag changes only this report: writes still reach the inner store and can be read back
  // while `failing` is true.
  bool SaveFailing() const override { return failing; }
  bool failing = true;

 private:
  std::unique_ptr<kv::Store> inner_ = kv::MakeMemoryStore();
};

TEST_F(MonitorTest, TheNoticeThatProgressIsNotSavedShowsOverTheRaceAndItsResults) {
  auto owned = std::make_unique<FailingStore>();
  // Taken before the pointer is moved into the world. The move hands over ownership but leaves the
  // object where it is, so the test can keep flipping `failing` through the reference.
  FailingStore& store = *owned;
  world.SetStore(std::move(owned));
  ASSERT_NE(monitor->saveNotice, nullptr);
  for (int status : {GameStatus::kIdle, GameStatus::kRacing, GameStatus::kPaused, GameStatus::kWon, GameStatus::kLost}) {
    SCOPED_TRACE(status);
    Monitor::gameStatus = status;
    // Set again for each status because the previous round ended with it false. One frame after
    // each flip is all the monitor gets to show or hide the notice.
    store.failing = true;
    Frames(1);
    EXPECT_TRUE(monitor->saveNotice->gameObject().activeInHierarchy());
    store.failing = false;  // the file can be written again
    Frames(1);
    EXPECT_FALSE(monitor->saveNotice->gameObject().activeInHierarchy());
  }
}

TEST_F(MonitorTest, EachScreenStatusShowsItsPanels) {
  struct Case {
    int status;
    bool hud, pause, win, lose, black;
  } cases[] = {
      {GameStatus::kIdle, false, false, false, false, false},
      {GameStatus::kRaceLoaded, true, false, false, false, false},
      {GameStatus::kCountdown, true, false, false, false, false},
      {GameStatus::kRacing, true, false, false, false, false},
      {GameStatus::kPaused, false, true, false, false, false},
      {GameStatus::kWon, false, false, true, false, true},
      {GameStatus::kLost, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    Monitor::gameStatus = c.status;
    Frames(1);
    SCOPED_TRACE(c.status);
    EXPECT_EQ(Shown(monitor->gameplayInterface), c.hud);
    EXPECT_EQ(Shown(monitor->pauseMenu), c.pause);
    EXPECT_EQ(Shown(monitor->gameWinMenu), c.win);
    EXPECT_EQ(Shown(monitor->gameLooseMenu), c.lose);
    EXPECT_EQ(Shown(monitor->blackBg), c.black);
  }
  // 22, 24 and 100 leave the panels as they were.
  Monitor::gameStatus = GameStatus::kWon;
  // The table ended on the lost screen, so a frame as won must bring the win menu back before the
  // loop can check that the later statuses leave it up.
  Frames(1);
  for (int s : {GameStatus::kWonResultsShown, GameStatus::kDoorsClosed}) {
    Monitor::gameStatus = s;
    Frames(1);
    EXPECT_TRUE(Shown(monitor->gameWinMenu)) << s;
  }
}

TEST_F(MonitorTest, TheCompleteEventGoesOutOncePerRaceResult) {
  // Counts over the whole event log, so the results add up: 1 after the win, 2 after the loss that
  // follows it.
  auto completes = [&] {
    int n = 0;
    for (auto& e : analytics.events()) n += e.status == kv::ProgressionStatus::kComplete ? 1 : 0;
    return n;
  };
  Monitor::gameStatus = GameStatus::kWon;
  // Five frames pass with the result on screen, three as won and two with its results shown, and
  // together they may send a single event.
  Frames(3);
  Monitor::gameStatus = GameStatus::kWonResultsShown;
  Frames(2);
  EXPECT_EQ(completes(), 1);
  EXPECT_EQ(analytics.events().back().name, "Essential");
  // A frame of racing between the two results makes the loss a new result rather than a
  // continuation of the win.
  Monitor::gameStatus = GameStatus::kRacing;
  Frames(1);
  Monitor::gameStatus = GameStatus::kLost;
  Frames(2);
  EXPECT_EQ(completes(), 2);
}

TEST_F(MonitorTest, AlertStatusesDriveTheLoadingScreenAndThePopUps) {
  Monitor::alertStatus = AlertStatus::kLoading;
  Frames(1);
  EXPECT_TRUE(Shown(monitor->loadingBg));
  EXPECT_TRUE(monitor->loadingText->enabled());
  EXPECT_FALSE(Shown(monitor->blackBg));

  Monitor::alertStatus = AlertStatus::kShowSecond;
  Frames(1);
  // The show status is a request: the monitor uses it up within the frame and replaces it with the
  // matching "up" status.
  EXPECT_EQ(Monitor::alertStatus, AlertStatus::kSecondUp);
  EXPECT_TRUE(Shown(monitor->responseAlert222));
  EXPECT_FALSE(Shown(monitor->responseAlert));
  EXPECT_FALSE(Shown(monitor->loadingBg));
  // The second alert grows to its final scale over time, hence the wait and the tolerance.
  Advance(0.6);
  EXPECT_NEAR(monitor->responseAlert222->localScale().x, monitor->alertNewScale.x, 1e-4);

  // While gameStatus is 0 the backdrop goes at the end of every frame,
  // also in the frame that popped the alert up.
  Monitor::gameStatus = GameStatus::kIdle;
  Monitor::alertStatus = AlertStatus::kShowFirst;
  Frames(1);
  EXPECT_FALSE(Shown(monitor->blackBg));
  EXPECT_TRUE(Shown(monitor->responseAlert));
}

TEST_F(MonitorTest, TheFirstAlertIsAtFullScaleInTheSameFrameWhilePaused) {
  // At a thousandth of normal speed, growth on scaled time would hardly have begun after one
  // frame, so the exact comparison below passes only if the scale is set outright.
  world.time().timeScale = 0.001;
  Monitor::gameStatus = GameStatus::kPaused;
  Frames(1);  // the pause menu is up (its buttons clear the alert status as they first start)
  Monitor::alertStatus = AlertStatus::kShowFirst;
  Frames(1);
  EXPECT_EQ(Monitor::alertStatus, AlertStatus::kFirstUp);
  EXPECT_EQ(monitor->responseAlert->localScale(), monitor->alertNewScale);
}

TEST_F(MonitorTest, DoorsChangeOnlyTheStatusesTheyOwn) {
  for (int s : {GameStatus::kCountdown, GameStatus::kWon, GameStatus::kPaused}) {
    Monitor::gameStatus = s;
    // No frame runs between closing and opening here, so the loop checks just what the calls
    // themselves do to the status.
    monitor->closeDoor();
    EXPECT_EQ(Monitor::gameStatus, s);
    monitor->openDoor();
    EXPECT_EQ(Monitor::gameStatus, s);
  }
  Monitor::gameStatus = GameStatus::kRacing;
  monitor->closeDoor();
  // The status changes inside the call, before the doors have moved; openDoor likewise returns it
  // to racing at once.
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kDoorsClosed);
  Advance(0.6);
  // The loop above also called closeDoor three times, but each was followed at once by openDoor.
  // The count of 1 belongs to the one close that was given time to finish.
  EXPECT_EQ(monitor->afterCloseCalls, 1);
  const kv::Vec3 centre = monitor->leftFrame->position();
  EXPECT_NEAR(centre.x, 640, 1e-3);
  EXPECT_NEAR(centre.y, 360, 1e-3);
  monitor->openDoor();
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  Advance(0.6);
  // Open doors rest one 1280-pixel screen width either side of the centre at 640: the left at
  // -640, the right at 1920.
  EXPECT_NEAR(monitor->leftFrame->position().x, 640 - 1280, 1e-3);
  EXPECT_NEAR(monitor->rightFrame->position().x, 640 + 1280, 1e-3);
}

TEST_F(MonitorTest, ConfettiBurstsAtTheSpawnPointsAndAsksForTheExplosionSound) {
  // Counts the bursts alive now, not those ever started, so it can return to 0.
  auto bursts = [&] { return world.FindObjectsOfType<kv::UiParticles>().size(); };
  monitor->playParticleEffect(1);
  EXPECT_EQ(Monitor::playEffect, 2);
  Frames(1);
  // Fatal on a mismatch, because the lines below index two entries. They also rely on the left
  // burst being found before the right.
  ASSERT_EQ(bursts(), 2u);
  const auto sides = world.FindObjectsOfType<kv::UiParticles>();
  EXPECT_EQ(sides[0]->transform().position(), Monitor::particlePosition_l);
  EXPECT_EQ(sides[1]->transform().position(), Monitor::particlePosition_r);
  monitor->playParticleEffect(0);
  EXPECT_EQ(Monitor::playEffect, 1);
  Frames(1);
  // The two side bursts are still alive, so the single one from effect 0 makes three.
  EXPECT_EQ(bursts(), 3u);
  Advance(4);  // every burst has fallen away and removed itself
  EXPECT_EQ(bursts(), 0u);
}

TEST_F(MonitorTest, StartUpRunsOnceAndASecondEssentialLeavesOneMonitor) {
  EXPECT_EQ(world.store().GetInt(kelvane::keys::kFirstTimeFlag, 0), 1);
  // The default of -1 differs from the expected 0, so a missing key fails: start-up must have
  // written the count.
  EXPECT_EQ(world.store().GetInt(kelvane::keys::kCrashCount, -1), 0);
  EXPECT_EQ(Monitor::lapCount, 1);
  EXPECT_GE(Monitor::arrangedPos[1], Monitor::arrangedPos[2]);
  EXPECT_GE(Monitor::arrangedPos[2], Monitor::arrangedPos[3]);
  // A status set by hand serves as a marker: it must survive the second load, as must the first
  // monitor, which the static pointer still has to name.
  Monitor::gameStatus = GameStatus::kPaused;
  Load("Essential");
  Frames(2);
  EXPECT_EQ(world.FindObjectsOfType<Monitor>(true).size(), 1u);
  EXPECT_EQ(Monitor::delegateObject, monitor);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kPaused);
}

}  // namespace
}  // namespace kvtest
