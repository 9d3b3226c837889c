// Whole races on the autopilot: the lap ends against the lap length, the
// place at the last lap end deciding win or loss, and the result routine's
// stars, best times and unlocking in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/crashes/hit_walls.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/car_ai_control.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "levels/level_fixture.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::Monitor;
namespace GameState = kelvane::GameState;
namespace GameStatus = kelvane::GameStatus;
namespace keys = kelvane::keys;

constexpr float kAhead = 1e6f, kBehind = -1e6f;  // progress of a parked rider far ahead of or behind the player

class Laps : public LevelTest, public ::testing::WithParamInterface<int> {};

// Each lap ends in the first step after the furthest progress reaches
// lap x lap length - 18; the last one decides the race.
TEST_P(Laps, EachLapEndsEighteenBeforeItsLengthAndTheLastDecides) {
  const int laps = GetParam();
  world.store().SetInt(keys::kLapCount, laps);  // the menu's lap setting
  Open(1);
  EXPECT_EQ(Monitor::lapCount, laps);
  EXPECT_EQ(Constant_Init::noOfLaps, laps);
  ParkRiders();
  Frames(1);  // the route publishes the lap length when it starts
  const float lap = Constant_Init::TotalTrackLength;
  // A lap is the whole loop: the lap's finish waypoint is back at the start line.
  ASSERT_NEAR(lap, PlayerTracker()->circuit->Length(), 0.01f);
  std::vector<float> endsAt;  // the furthest progress the bike control saw at each lap end
  float seen = 0;
  int lapNow = 1;
  ASSERT_TRUE(Ride(Decided, 120.0 * laps, [&] {
    if (Constant_Init::lapCount != lapNow || Decided()) endsAt.push_back(seen);
    lapNow = Constant_Init::lapCount;
    seen = Constant_Init::playerDistanceCrossed;
  })) << "stuck at " << Constant_Init::playerDistanceCrossed;
  ASSERT_EQ(static_cast<int>(endsAt.size()), laps);
  for (int i = 0; i < laps; ++i) {
    const float due = lap * static_cast<float>(i + 1) - 18;
    EXPECT_GE(endsAt[static_cast<size_t>(i)], due) << "lap " << i + 1;
    EXPECT_LT(endsAt[static_cast<size_t>(i)], due + 1) << "lap " << i + 1;  // less than a step's ride later
  }
  EXPECT_EQ(Constant_Init::lapCount, laps);
  EXPECT_EQ(Constant_Init::gameState, GameState::kWon);  // the riders are parked
}

INSTANTIATE_TEST_SUITE_P(LevelOne, Laps, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "Laps"; });

struct ResultCase {
  const char* name;
  int level;
  int ridersAhead;  // riders kept ahead of the player; -1: the one rival rides level with the player
  int storedStars, storedBest;  // storedBest -1: the race's own time
  int wantState, wantStars;
  bool bestReplaced;
};

class Results : public LevelTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(Results, ThePlaceAtTheLastLapEndDecidesAndTheStoreKeepsTheBest) {
  const ResultCase& c = GetParam();
  kv::Store& store = world.store();
  store.SetInt(keys::kSelectedLevel, c.level);  // as the level list leaves them
  Constant_Init::LevelSelection = c.level;
  store.SetInt(keys::Stars(c.level), c.storedStars);
  store.SetInt(keys::BestTime(c.level), std::max(c.storedBest, 0));
  Open(c.level);
  ParkRiders();
  for (int i = 0; i < 4; ++i) Constant_Init::cPlayerDistanceCrossed[static_cast<size_t>(i)] = i < c.ridersAhead ? kAhead : kBehind;
  ASSERT_TRUE(TicksUntil(Racing, 6));
  const int stamp = Monitor::timeTaken;
  const double go = world.time().time;
  ASSERT_TRUE(Ride(Decided, 120, [&] {
    if (c.ridersAhead < 0) Constant_Init::cPlayerDistanceCrossed[0] = Constant_Init::playerDistanceCrossed;
    if (c.storedBest < 0) {  // the time the race would have if it ended in the coming step
      const double next = world.time().time + world.time().fixedDeltaTime * world.time().timeScale;
      store.SetInt(keys::BestTime(c.level), static_cast<int>(next * 100) - stamp);
    }
  }));
  const int raceTime = static_cast<int>((world.time().time - go) * 100);
  const int bestBefore = store.GetInt(keys::BestTime(c.level), 0);
  EXPECT_EQ(Constant_Init::gameState, c.wantState);
  Advance(3.2);
  EXPECT_EQ(store.GetInt(keys::Stars(c.level), -1), c.wantStars);
  if (c.wantState == GameState::kLost) {
    EXPECT_TRUE(Monitor::gameStatus == GameStatus::kLost || Monitor::gameStatus == GameStatus::kLostResultsShown)  // the panel fills (24) the frame it shows
      << Monitor::gameStatus;
    EXPECT_EQ(store.GetInt(keys::BestTime(c.level), -1), std::max(c.storedBest, 0));
    EXPECT_EQ(store.GetInt(keys::Mission(c.level + 1), 0), 0);
    EXPECT_EQ(store.GetInt(keys::kSelectedLevel, 0), c.level);
    return;
  }
  EXPECT_TRUE(Monitor::gameStatus == GameStatus::kWon || Monitor::gameStatus == GameStatus::kWonResultsShown)  // the panel fills (22) the frame it shows
      << Monitor::gameStatus;
  EXPECT_NEAR(Monitor::timeTaken, raceTime, 2);  // hundredths from the go step to the win
  if (c.bestReplaced) {
    EXPECT_EQ(store.GetInt(keys::BestTime(c.level), -1), Monitor::timeTaken);
    EXPECT_EQ(Monitor::prevTimeTaken, std::max(c.storedBest, 0));  // 0 after a first win
  } else {
    EXPECT_EQ(store.GetInt(keys::BestTime(c.level), -1), bestBefore);
    EXPECT_EQ(Monitor::prevTimeTaken, 0);
  }
  EXPECT_EQ(Constant_Init::LevelSelection, c.level + 1);
  EXPECT_EQ(store.GetInt(keys::Mission(c.level + 1), 0), 1);  // after the last level too
  EXPECT_EQ(store.GetInt(keys::kSelectedLevel, 0), c.level + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Races, Results,
    ::testing::Values(ResultCase{"FirstWin", 1, 0, 0, 0, GameState::kWon, 3, true},
                      ResultCase{"ThirdKeepsThreeStars", 1, 2, 3, 999999, GameState::kWon, 3, true},
                      ResultCase{"SecondAtTheBestTimeKeepsIt", 1, 1, 1, -1, GameState::kWon, 2, false},
                      ResultCase{"SlowerKeepsTheBest", 1, 0, 0, 1, GameState::kWon, 3, false},
                      ResultCase{"FourthLoses", 1, 3, 0, 0, GameState::kLost, 0, false},
                      ResultCase{"FifthLoses", 1, 4, 2, 0, GameState::kLost, 2, false},
                      ResultCase{"LevelWithTheRivalIsSecond", 2, -1, 0, 0, GameState::kWon, 2, true},
                      ResultCase{"LastLevelUnlocksTheNext", 3, 0, 0, 0, GameState::kWon, 3, true}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

class Overtakes : public LevelTest {};

// Places come from the riders' progress slots on the real scene; at most one
// overtake counts in any 3 s, and the race's count goes into the totals.
TEST_F(Overtakes, CountAtMostOncePerThreeSecondsAndAddUpAtTheResult) {
  Open(1);
  ParkRiders();
  auto& slots = Constant_Init::cPlayerDistanceCrossed;
  slots = {kAhead, kAhead, kAhead, kAhead};
  ASSERT_TRUE(Ride([] { return Monitor::gameStatus == GameStatus::kRacing; }, 7));
  Ride([] { return false; }, 0.5);
  EXPECT_EQ(Constant_Init::playerPosition, 5);
  struct Step {
    int slot;
    double after;  // seconds ridden after moving that rider behind
    int place, overtakes;
  } steps[] = {{0, 0.1, 4, 1}, {1, 1.0, 3, 1}, {2, 2.0, 2, 1}, {3, 0.5, 1, 2}};
  for (const Step& s : steps) {
    slots[static_cast<size_t>(s.slot)] = kBehind;
    Ride([] { return false; }, s.after);
    EXPECT_EQ(Constant_Init::playerPosition, s.place);
    EXPECT_EQ(Monitor::currentOvertakesCount, s.overtakes) << "place " << s.place;
  }
  ASSERT_TRUE(Ride(Decided, 120));
  Advance(3.2);
  EXPECT_EQ(world.store().GetInt(keys::kOvertakeCount, -1), 2);
  EXPECT_GT(Monitor::currentNumberOneSecondsCount, 0);
}

class LateCrash : public LevelTest {};

// A fall in the last metres slides the bike over the line while the rider is
// off it. The race is not lost in that moment: it is decided in the first step
// the put-back rider races again, past the line.
TEST_F(LateCrash, ABikeSlidingOverTheLineWhileCrashedFinishesOnceTheRiderIsBack) {
  Open(1);
  ParkRiders();
  Constant_Init::cPlayerDistanceCrossed = {kBehind, kBehind, kBehind, kBehind};
  Frames(1);
  const float due = Constant_Init::TotalTrackLength - 18;
  auto* hit = Get<kelvane::HitWalls>("PlayerCar");
  ASSERT_NE(hit, nullptr);
  bool fell = false, overWhileDown = false;
  ASSERT_TRUE(Ride(Decided, 150, [&] {
    if (!fell && Constant_Init::playerDistanceCrossed >= due - 4) {
      fell = true;
      hit->jumpCollider = true;  // a hurdle reached without jumping
    }
    if (Constant_Init::playerDistanceCrossed >= due && !Racing() && !Decided()) overWhileDown = true;
  })) << "the race never ended; state " << Constant_Init::gameState;
  EXPECT_TRUE(overWhileDown) << "the bike stopped short of the line";
  EXPECT_EQ(Constant_Init::gameState, GameState::kWon);
  EXPECT_EQ(Monitor::currentCrashCount, 1);
}

class HeadToHead : public LevelTest {};

// The finish volume lies on the start line. The rival crosses it leaving the
// grid and finishes nothing; reaching it in its last half lap before the
// player does loses the player the race at the next step.
TEST_F(HeadToHead, TheRivalReachingTheFinishFirstLosesThePlayerTheRace) {
  Open(2);
  ASSERT_TRUE(TicksUntil(Racing, 7));
  Ticks(300);  // both riders have crossed the line from the grid
  EXPECT_EQ(Monitor::oneOnOn_Flag, kelvane::OneOnOne::kNobody);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);

  kv::GameObject* rival = world.Find("ComputerCar-1");
  kv::GameObject* finish = world.FindWithTag("End");
  ASSERT_TRUE(rival && finish);
  auto* driver = rival->GetComponent<kelvane::CarAIControl>();
  Constant_Init::cPlayerDistanceCrossed[static_cast<size_t>(driver->carIndex)] =
      Constant_Init::TotalTrackLength * 0.9f;  // as if nearly round
  rival->GetComponent<kv::Rigidbody>()->MovePosition(finish->transform().position() + kv::Vec3(0, 0.3f, 0));
  ASSERT_TRUE(TicksUntil([] { return Monitor::oneOnOn_Flag != kelvane::OneOnOne::kNobody; }, 1));
  Ticks(2);
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_EQ(Monitor::oneOnOn_Flag, kelvane::OneOnOne::kLossApplied);
  ASSERT_TRUE(TicksUntil([] { return Monitor::gameStatus == GameStatus::kLost; }, 5));
  EXPECT_EQ(world.store().GetInt(keys::Stars(2), 0), 0);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// A memory store that notes which keys each write sets and in which batch.
class BatchLog : public kv::Store {
 public:
  struct Entry {
    int batch;  // 0 outside any batch
    std::string key;
  };
  int32_t GetInt(std::string_view k, int32_t d) override { return inner_->GetInt(k, d); }
  void SetInt(std::string_view k, int32_t v) override {
    entries.push_back({depth_ ? batches_ : 0, std::string(k)});
    inner_->SetInt(k, v);
  }
  std::string GetString(std::string_view k, std::string_view d) override { return inner_->GetString(k, d); }
  void SetString(std::string_view k, std::string_view v) override {
    entries.push_back({depth_ ? batches_ : 0, std::string(k)});
    inner_->SetString(k, v);
  }
  bool HasKey(std::string_view k) override { return inner_->HasKey(k); }
  void DeleteAll() override { inner_->DeleteAll(); }
  void BeginBatch() override { batches_ += depth_++ == 0; }
  void EndBatch() override { --depth_; }
  std::vector<Entry> entries;

 private:
  std::unique_ptr<kv::Store> inner_ = kv::MakeMemoryStore();
  int depth_ = 0, batches_ = 0;
};

class WinSave : public LevelTest {};

// Everything a win earns is written in one batch in the step the result is
// decided, nothing more while the panel waits: a quit or a kill during the
// wait cannot keep the stars and lose the unlock.
TEST_F(WinSave, AWinsKeysAreOneBatchAtTheDecision) {
  auto owned = std::make_unique<BatchLog>();
  BatchLog& log = *owned;
  world.SetStore(std::move(owned));
  log.SetInt(keys::kSelectedLevel, 1);
  Constant_Init::LevelSelection = 1;
  Open(1);
  ParkRiders();
  for (int i = 0; i < 4; ++i) Constant_Init::cPlayerDistanceCrossed[static_cast<size_t>(i)] = kBehind;
  ASSERT_TRUE(TicksUntil(Racing, 6));
  const size_t before = log.entries.size();
  ASSERT_TRUE(Ride(Decided, 120, [] {}));
  ASSERT_EQ(Constant_Init::gameState, GameState::kWon);
  Ticks(1);  // the result routine starts in the step after the decision
  std::vector<std::string> won;
  int batch = -1;
  for (size_t i = before; i < log.entries.size(); ++i) {
    if (batch < 0) batch = log.entries[i].batch;
    EXPECT_EQ(log.entries[i].batch, batch) << log.entries[i].key;
    won.push_back(log.entries[i].key);
  }
  EXPECT_GT(batch, 0);
  for (const std::string& k : {keys::Stars(1), keys::BestTime(1), std::string(keys::kCrashCount),
                               std::string(keys::kOvertakeCount), keys::Mission(2), std::string(keys::kSelectedLevel)})
    EXPECT_NE(std::find(won.begin(), won.end(), k), won.end()) << k;
  EXPECT_EQ(log.GetInt(keys::Mission(2), 0), 1);
  EXPECT_EQ(log.GetInt(keys::kSelectedLevel, 0), 2);
  const size_t atDecision = log.entries.size();
  Advance(3.2);
  EXPECT_TRUE(Monitor::gameStatus == GameStatus::kWon || Monitor::gameStatus == GameStatus::kWonResultsShown)
      << Monitor::gameStatus;
  EXPECT_EQ(log.entries.size(), atDecision) << "written while the panel waited: " << log.entries.back().key;
  EXPECT_EQ(Constant_Init::LevelSelection, 2);
}

}  // namespace
}  // namespace kvtest
