// A race from the scene's creation to its result: the start countdown, the
// place counters, the result routines and the music player.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "game/audio/effects_channel.h"
#include "game/audio/music_player.h"
#include "game/race/monitor.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/results/text_updater.h"
#include "game/track/race_start.h"
#include "platform/audio/components.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::Monitor;
namespace GameState = kelvane::GameState;
namespace GameStatus = kelvane::GameStatus;
namespace keys = kelvane::keys;

// Holds a music player and a race object with both race scripts. The tests steer them through the
// static fields of Monitor and Constant_Init and then run frames.
class RaceFlow : public GameTest {
 protected:
  void SetUp() override {
    Load("Essential");
    kv::GameObject* music = world.CreateObject("Music");
    music->AddComponent<kelvane::MusicPlayingScript>();
    kv::GameObject* race = world.CreateObject("Race");
    // Inactive until the two sound names are set, so the countdown script doesn't start without
    // them.
    race->SetActive(false);
    race->AddComponent<kelvane::buttoninput>();
    hud = race->AddComponent<kelvane::buttoninput1>();
    hud->ting = "countdown_tick";
    hud->tong = "countdown_go";
    race->SetActive(true);
    Constant_Init::noOfCars = 5;
  }
  // A running total on the shared effects source. Tests take it before an action and compare the
  // difference, since earlier sounds are counted too.
  int OneShots() { return kelvane::MusicPlayingScript::source->State().oneShotsStarted; }
  kelvane::buttoninput1* hud = nullptr;
};

TEST_F(RaceFlow, TheCountdownRunsTheRaceAtFiveSecondsAndShowsItAtSix) {
  EXPECT_EQ(Constant_Init::gameState, GameState::kNotStarted);
  Frames(1);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  EXPECT_EQ(kelvane::MusicPlayingScript::targetMusicFlag, "game");
  const int startShots = OneShots();
  // The steps add up: 1.9 s is just before the first tick, 2.1 s just after it, 4.9 s just before
  // the go and 5.05 s just after it.
  Advance(1.9);
  EXPECT_EQ(OneShots(), startShots);  // no tick for the first picture
  Advance(0.2);
  EXPECT_EQ(OneShots(), startShots + 1);
  Advance(2.8);  // 4.9 s in
  EXPECT_EQ(Constant_Init::gameState, GameState::kNotStarted);
  Advance(0.15);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  // The two variables change at different times. The game already runs while the status still says
  // countdown, and the status follows about a second later.
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  Advance(1.0);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kRacing);
}

TEST_F(RaceFlow, TheMenusLapSettingDecidesTheLaps) {
  EXPECT_EQ(Constant_Init::noOfLaps, 1);  // the stored default
  Monitor::lapCount = 3;
  kv::GameObject* race = world.CreateObject("Race2");
  // The object is active, so the script reads lapCount as it is added. No frame is run before the
  // check.
  race->AddComponent<kelvane::buttoninput>();
  EXPECT_EQ(Constant_Init::noOfLaps, 3);
}

TEST_F(RaceFlow, OvertakesCountAtMostOncePerThreeSeconds) {
  Advance(6.2);
  Constant_Init::playerPosition = 5;
  // This frame lets the script take place 5 as its starting point, so only the later changes count
  // as overtakes.
  Frames(1);
  for (int p : {4, 3}) {  // two places within a second
    Constant_Init::playerPosition = p;
    Advance(0.5);
  }
  // Going from 5 to 4 counts. Going from 4 to 3 half a second later falls inside the three seconds
  // and is dropped, not saved up.
  EXPECT_EQ(Monitor::currentOvertakesCount, 1);
  Advance(3.0);
  Constant_Init::playerPosition = 2;
  Frames(1);
  EXPECT_EQ(Monitor::currentOvertakesCount, 2);
}

// Stored values go in, and expected store contents come out. Times are in hundredths of a second,
// so 4321 is 43.21 s. A stored best of 0 means no time yet, and wantPrev is the best time that was
// beaten, or 0.
struct ResultCase {
  const char* name;
  int storedStars, storedBest, place, raceHundredths;
  int wantStars, wantBest, wantPrev;
};

class Results : public RaceFlow, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(Results, StarsBestTimeAndUnlock) {
  const ResultCase& c = GetParam();
  Constant_Init::LevelSelection = 6;
  world.store().SetInt(keys::Stars(6), c.storedStars);
  world.store().SetInt(keys::BestTime(6), c.storedBest);
  world.store().SetInt(keys::kSelectedLevel, 6);
  Advance(5.05);  // the go step
  ASSERT_EQ(Constant_Init::gameState, GameState::kRacing);
  // As if the race had started c.raceHundredths before the coming frame.
  Monitor::timeTaken = static_cast<int>((world.time().time + 1.0 / 60.0) * 100) - c.raceHundredths;
  Constant_Init::playerPosition = c.place;
  // -1 stands for not called, which keeps a missing event apart from a reported loss (0).
  int completed = -1;
  kelvane::JCBridge::OnLevelCompleted.Subscribe([&](bool won) { completed = won; });
  LogCapture log;
  Constant_Init::gameState = GameState::kWon;
  Frames(1);
  // Stars and best time are already stored after one frame, well before the panel, so leaving
  // early doesn't lose them.
  EXPECT_EQ(world.store().GetInt(keys::Stars(6), -1), c.wantStars);
  EXPECT_EQ(world.store().GetInt(keys::BestTime(6), -1), c.wantBest);
  EXPECT_EQ(Monitor::prevTimeTaken, c.wantPrev);
  EXPECT_NE(Monitor::gameStatus, GameStatus::kWon);  // the panel comes 3.1 s later
  Advance(3.2);
  EXPECT_TRUE(log.Contains("LaunchAdInterstitial "));
  EXPECT_TRUE(Monitor::gameStatus == GameStatus::kWon || Monitor::gameStatus == GameStatus::kWonResultsShown)  // the panel fills (22) the frame it shows
      << Monitor::gameStatus;
  EXPECT_EQ(completed, 1);
  // The next level opens in all the cases, including fourth place with no stars: a win depends on
  // the game state, not on the place.
  EXPECT_EQ(Constant_Init::LevelSelection, 7);
  EXPECT_EQ(world.store().GetInt(keys::Mission(7), 0), 1);
  EXPECT_EQ(world.store().GetInt(keys::kSelectedLevel, 0), 7);
}

// First place earns 3 stars and fourth earns none. A stored 3 survives a second place. The best
// time changes only for a strictly lower one: 4000 against 4000 keeps it with no previous time,
// while 3999 replaces it and reports 4000.
INSTANTIATE_TEST_SUITE_P(
    Win, Results,
    ::testing::Values(ResultCase{"FirstWin", 0, 0, 1, 4321, 3, 4321, 0},
                      ResultCase{"StarsNeverGoDown", 3, 5000, 2, 6000, 3, 5000, 0},
                      ResultCase{"EqualTimeKeepsTheBest", 1, 4000, 3, 4000, 1, 4000, 0},
                      ResultCase{"BetterTimeReplacesIt", 1, 4000, 1, 3999, 3, 3999, 4000},
                      ResultCase{"FourthPlaceWinsNoStars", 0, 0, 4, 100, 0, 100, 0}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

TEST_F(RaceFlow, ALossShowsTheLosePanelAndStoresNothing) {
  Advance(5.05);
  int completed = -1;
  kelvane::JCBridge::OnLevelCompleted.Subscribe([&](bool won) { completed = won; });
  Monitor::currentCrashCount = 2;
  Constant_Init::gameState = GameState::kLost;
  // The lose panel comes sooner than the win panel, so 2.2 s is enough here.
  Advance(2.2);
  EXPECT_TRUE(Monitor::gameStatus == GameStatus::kLost || Monitor::gameStatus == GameStatus::kLostResultsShown)  // the panel fills (24) the frame it shows
      << Monitor::gameStatus;
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(world.store().GetInt(keys::Stars(1), 0), 0);
  EXPECT_EQ(world.store().GetInt(keys::kCrashCount, 0), 2);  // the totals add up each result
}

TEST_F(RaceFlow, MusicFollowsItsSwitchAndTheExplosionPlaysThreeTimes) {
  auto* player = kelvane::MusicPlayingScript::delegate;
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(world.store().GetInt(keys::kMusic, 0), 1);
  EXPECT_EQ(world.store().GetInt(keys::kEffects, 0), 1);
  Frames(1);  // the race scene starts: no music in races
  EXPECT_FALSE(player->backgroungMusic->isPlaying());
  // Two conditions must hold for music: the target has to ask for it and the switch has to be 1. A
  // value of 2 turns it off.
  kelvane::MusicPlayingScript::targetMusicFlag = "menu";
  Monitor::isMusicOn = 1;
  Frames(1);
  EXPECT_TRUE(player->backgroungMusic->isPlaying());
  Monitor::isMusicOn = 2;
  Frames(1);
  EXPECT_FALSE(player->backgroungMusic->isPlaying());
  Monitor::isMusicOn = 1;
  Frames(1);
  EXPECT_TRUE(player->backgroungMusic->isPlaying());

  const int before = OneShots();
  Monitor::isEffectsOn = 1;
  Monitor::playEffect = 2;
  Frames(1);
  // One request of 2 starts three one-shots within a single frame. The field is set back to 0
  // afterwards, so the next frame doesn't repeat them.
  EXPECT_EQ(OneShots(), before + 3);
  EXPECT_EQ(kelvane::MusicPlayingScript::source->State().oneShotsPlaying, 3);
  EXPECT_EQ(Monitor::playEffect, 0);
  Monitor::isEffectsOn = 2;
  Monitor::playEffect = 1;
  Frames(1);
  EXPECT_TRUE(kelvane::MusicPlayingScript::source->mute);
  // The request is used up even with effects off; otherwise the sound would play late, once they
  // are switched on again.
  EXPECT_EQ(Monitor::playEffect, 0);
}

// With a sound device, the menu's song is let go in a race (its samples, and
// the device's copy with them) and made again, the same, for the next menu.
class MenuSong : public GameTest {
 protected:
  MenuSong() : GameTest(nullptr, {.sound = true}) {}
  // Frames until the music plays: the song is made on another thread.
  bool FramesUntilPlaying(kelvane::MusicPlayingScript* player) {
    // The music source may not exist yet in the first frames, hence the null check.
    const auto playing = [player] { return player->backgroungMusic && player->backgroungMusic->isPlaying(); };
    // The loop is bounded, so a song that never arrives ends in false and not in a hang. The sleep
    // gives the other thread real time to work.
    for (int i = 0; i < 2000 && !playing(); ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return playing();
  }
};

TEST_F(MenuSong, ARaceLetsGoOfTheMenuSongAndTheNextMenuMakesItAgainTheSame) {
  ASSERT_EQ(audio->device().ActiveBackend(), kv::audio::Backend::OpenAl);
  Load("Essential");
  auto* player = kelvane::MusicPlayingScript::delegate;
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(FramesUntilPlaying(player));
  std::vector<std::int16_t> samples;
  {
    // Lives only in this block. A Clip kept longer would hold the song and make the weak checks
    // below fail; the samples are copied out for the later comparison.
    const kv::audio::Clip song = player->backgroungMusic->State().clip;
    ASSERT_GT(song.Length(), 16.0f);
    samples.assign(song.Samples().begin(), song.Samples().end());
  }

  // Into a race two ways: a level opened from a menu (before its load, with
  // no frame between) and a race's first frame asking for silence.
  for (const bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "opened from a menu" : "the race's first frame");
    // Watches the song without keeping it alive, so a failed Lock proves that the last holder let
    // go.
    const kv::audio::WeakClip weak(player->backgroungMusic->State().clip);
    ASSERT_TRUE(weak.Lock().Valid());
    if (fromMenu) {
      // No frame follows this call, so the song has to be gone by the time it returns.
      kelvane::StopMusicForRace();
    } else {
      kelvane::MusicPlayingScript::targetMusicFlag = "game";
      Frames(2);
    }
    EXPECT_FALSE(player->backgroungMusic->isPlaying());
    EXPECT_FALSE(weak.Lock().Valid()) << "nobody holds the song in a race";

    kelvane::MusicPlayingScript::targetMusicFlag = "menu";
    ASSERT_TRUE(FramesUntilPlaying(player));
    const kv::audio::Clip again = player->backgroungMusic->State().clip;
    // The form of equal with both ends also fails when the lengths differ. The clip goes out of
    // scope with the pass, so it doesn't hold the song during the next one.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), again.Samples().begin(), again.Samples().end()));
  }
}

TEST_F(MenuSong, ARaceLaunchedStraightAwayDropsTheSongMadeAtLaunch) {
  ASSERT_EQ(kelvane::MusicPlayingScript::delegate, nullptr);
  bool made = false;
  // Prefetch is polled until it reports the song as ready, with the same limit of 2000 tries.
  for (int i = 0; i < 2000 && !(made = audio->Prefetch(kelvane::kMenuMusic)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(made) << "made ahead, as at launch";
  kelvane::StopMusicForRace();  // before any scene: no music player yet
  EXPECT_FALSE(audio->Prefetch(kelvane::kMenuMusic)) << "let go: made again only when a menu asks for it";
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// The zeros are counted from the digits without the sign. -5 has one digit, so five zeros come
// first and then "-5", seven characters in all. 100000 already has six digits and gets none.
TEST(NumberPadding, PadsToSixDigitsWithZerosBeforeTheSign) {
  const std::pair<int, const char*> cases[] = {{0, "000000"},      {7, "000007"},     {-5, "00000-5"}, {42, "000042"},
                                               {999, "000999"},    {1000, "001000"},  {99999, "099999"},
                                               {100000, "100000"}, {-99999, "0-99999"}};
  for (auto& [n, want] : cases) EXPECT_EQ(kelvane::stringIn00xxxFormat(n), want) << n;
}

TEST_F(RaceFlow, StatisticTextsSlideInWhenTheirValueChanges) {
  kv::GameObject* o = world.CreateObject("stat");
  o->SetActive(false);
  o->AddComponent<kv::Text>();
  auto* t = o->AddComponent<kelvane::AkTextUpdater>();
  // Number 7 selects the crash count. It is set while the object is inactive, so the text starts
  // with the right statistic.
  t->number = 7;
  o->SetActive(true);
  Frames(2);
  const float home = t->ActualPosition.x;
  // At rest the text waits 640 to the right of its home position.
  EXPECT_NEAR(o->transform().position().x, home + 640, 1e-3);
  Monitor::gameStatus = GameStatus::kIdle;
  Monitor::currentCrashCount = 1;  // the crash count slides in even outside status 3
  Frames(1);
  EXPECT_EQ(t->textComponent->text, "Crash Count: 1");
  Advance(0.75);
  EXPECT_NEAR(o->transform().position().x, home, 1e-3);
  // isOnScreen drops on arrival, so it tells the direction of travel and not whether the text can
  // be seen.
  EXPECT_EQ(t->isOnScreen, 0);  // arrived and already sliding out
  Advance(2.0);
  EXPECT_NEAR(o->transform().position().x, home + 640, 1e-3);
}

}  // namespace
}  // namespace kvtest
