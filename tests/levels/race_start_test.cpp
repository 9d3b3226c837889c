// The opening of every level: the start countdown's timeline, the bikes held
// before the go step, the countdown's sounds and the confetti's explosion on
// the effects channel, and the music that a race silences.
#include <cmath>

#include <gtest/gtest.h>

#include "game/audio/music_player.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "levels/level_fixture.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::Monitor;
using kelvane::MusicPlayingScript;
namespace GameState = kelvane::GameState;
namespace GameStatus = kelvane::GameStatus;
namespace keys = kelvane::keys;

class Countdown : public LevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(Countdown, GoesAtFiveSecondsAndShowsTheRaceAtSix) {
  Open(GetParam());
  Frames(1);  // the scene starts; the countdown begins in this frame's late step
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kCountdown);
  ASSERT_EQ(Constant_Init::gameState, GameState::kNotStarted);
  ASSERT_TRUE(Ride([] { return true; }, 0));  // the autopilot holds the steering, as a player would
  const double t0 = world.time().time;
  const int shots0 = OneShots();
  const kv::Vec3 grid = Player()->transform().position();
  kv::GameObject* rider = world.Find("ComputerCar-1");  // none in a time trial
  const kv::Vec3 riderGrid = rider ? rider->transform().position() : kv::Vec3(0);
  struct Step {
    double at;  // seconds after the countdown began
    int state, status;
    int shots;  // one-shots since then: ticks at the second and third picture, the go sound, three explosions
  } steps[] = {
      {1.95, GameState::kNotStarted, GameStatus::kCountdown, 0}, {2.05, GameState::kNotStarted, GameStatus::kCountdown, 1},
      {4.05, GameState::kNotStarted, GameStatus::kCountdown, 2}, {4.95, GameState::kNotStarted, GameStatus::kCountdown, 2},
      {5.05, GameState::kRacing, GameStatus::kCountdown, 3},     {5.95, GameState::kRacing, GameStatus::kCountdown, 3},
      {6.1, GameState::kRacing, GameStatus::kRacing, 6},
  };
  for (const Step& s : steps) {
    FramesUntilTime(t0 + s.at);
    SCOPED_TRACE(s.at);
    EXPECT_EQ(Constant_Init::gameState, s.state);
    EXPECT_EQ(Monitor::gameStatus, s.status);
    EXPECT_EQ(OneShots() - shots0, s.shots);
    if (s.state == GameState::kNotStarted) {  // nobody rides before the go step
      EXPECT_LT(glm::length(Player()->transform().position() - grid), 0.3f);
      if (rider) {
        EXPECT_LT(glm::length(rider->transform().position() - riderGrid), 0.3f);
      }
    }
  }
  EXPECT_EQ(Monitor::playEffect, 0);
  EXPECT_FALSE(MusicPlayingScript::source->mute);
  EXPECT_GT(glm::length(Player()->transform().position() - grid), 5.0f);  // racing for a second now
}

INSTANTIATE_TEST_SUITE_P(Levels, Countdown, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return "level_" + std::to_string(p.param); });

class RaceSound : public LevelTest {};

TEST_F(RaceSound, WithEffectsOffTheExplosionIsSilentAndStillConsumed) {
  world.store().SetInt(keys::kEffects, keys::kOff);
  Open(1);
  Advance(6.2);
  ASSERT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  EXPECT_EQ(Monitor::isEffectsOn, keys::kOff);
  EXPECT_TRUE(MusicPlayingScript::source->mute);
  EXPECT_EQ(Monitor::playEffect, 0);
}

TEST_F(RaceSound, ARaceSilencesTheMenuMusicAndTheSwitchDoesNotBringItBack) {
  Load("Essential");
  Frames(1);
  MusicPlayingScript* player = MusicPlayingScript::delegate;
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->backgroungMusic->isPlaying());  // menu music on the overlay's first frame
  Load("level_2");
  Frames(1);
  EXPECT_FALSE(player->backgroungMusic->isPlaying());
  EXPECT_EQ(MusicPlayingScript::delegate, player);  // the one player lives across the load
  Monitor::isMusicOn = keys::kOff;
  Frames(1);
  Monitor::isMusicOn = keys::kOn;
  Frames(2);
  EXPECT_FALSE(player->backgroungMusic->isPlaying());
  MusicPlayingScript::targetMusicFlag = "menu";  // back on a menu
  Frames(1);
  EXPECT_TRUE(player->backgroungMusic->isPlaying());
}

// At cruising speed the rider jitters on the seat: its mount pitches by 0 or 1
// degree, drawn each step, while the clips go on turning the rider under it.
TEST_F(RaceSound, TheRiderJittersOnItsSeatAtCruisingSpeed) {
  Open(1);
  kv::Transform* mount = Player()->transform().Find("RiderMount");
  ASSERT_NE(mount, nullptr);
  ASSERT_FALSE(Ride([] { return false; }, 12.0));  // racing at speed by now
  ASSERT_TRUE(Racing());
  int level[2] = {0, 0};
  ASSERT_FALSE(Ride([] { return false; }, 1.0, [&] {
    const kv::Vec3 e = kv::math::ToEuler(mount->localRotation());
    EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    const bool up = std::abs(e.x - 1.0f) < 1e-3f;
    EXPECT_TRUE(up || std::abs(e.x) < 1e-3f) << e.x;
    ++level[up ? 1 : 0];
  }));
  EXPECT_GT(level[0], 10);
  EXPECT_GT(level[1], 10);
}

// At the go the place is the grid's: from the back row of level 19 the
// player is last, beside the pole rival of level 2 second, until the bikes
// have raced past one another.
TEST_F(RaceSound, AtTheGoThePlaceIsTheGrids) {
  const struct {
    int level, place;
  } cases[] = {{19, 5}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Open(c.level);
    ASSERT_TRUE(Ride(Racing, 8.0));
    ASSERT_FALSE(Ride([] { return false; }, 0.3));
    EXPECT_EQ(Constant_Init::playerPosition, c.place);
    EXPECT_LE(Constant_Init::playerDistanceCrossed, 0.0f) << "still behind the line";
  }
}

}  // namespace
}  // namespace kvtest
