// The player's trigger rules on level 1 (pickups, jump hurdles, knock-out
// checkpoints, the finish volume), the knock-out announcement label and the
// crash sound.
#include <gtest/gtest.h>

#include "crashes/level_fixture.h"
#include "game/crashes/change_player_color.h"
#include "game/crashes/player_fall.h"
#include "game/race/monitor.h"
#include "game/race/vehicle_selection.h"
#include "game/state/constant_init.h"
#include "game/state/knock_out_state.h"
#include "game/track/race_timer.h"
#include "game/vehicles/car_user_control.h"
#include "game/vehicles/player_jump.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/components.h"
#include "platform/ui/widgets.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;
using kelvane::Monitor;
namespace GameState = kelvane::GameState;

class PlayerRules : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    fall = bike->GetComponent<kelvane::PlayerFall>();
    control = bike->GetComponent<kelvane::CarUserControl>();
    ASSERT_NE(fall, nullptr);
  }
  // A trigger volume of `tag` across the road `metres` ahead of the bike.
  kv::GameObject* VolumeAhead(const std::string& tag, float metres) {
    kv::GameObject* v = world.CreateObject("Volume_" + tag);
    v->SetTag(tag);
    const kv::Transform& t = bike->transform();
    v->transform().SetPositionAndRotation(t.position() + t.forward() * metres, t.rotation());
    auto* box = v->AddComponent<kv::BoxCollider>();
    box->isTrigger = true;
    box->size = kv::Vec3(12, 3, 2);
    box->center = kv::Vec3(0, 1.5f, 0);
    return v;
  }
  // Enters a volume of `tag` through the trigger hook.
  void Enter(const char* tag) {
    kv::GameObject* v = world.CreateObject(std::string("Hook_") + tag);
    v->SetTag(tag);
    fall->OnTriggerEnter(*v->AddComponent<kv::BoxCollider>());
  }
  kelvane::PlayerFall* fall = nullptr;
  kelvane::CarUserControl* control = nullptr;
};

struct PickupCase {
  const char* tag;
  bool inJump;
  bool taken;  // the pickup is used up
};

class Pickups : public PlayerRules, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(Pickups, JumpOnlyPickupsNeedAJumpAndHurdlesOnlyCatchThoseOnTheGround) {
  const PickupCase& c = GetParam();
  StartRace();
  Advance(1.0);
  kelvane::PlayerJump::jumpFlag = c.inJump;
  VolumeAhead(c.tag, 4);
  Advance(1.0);
  const std::string tag = c.tag;
  const bool speed = tag.rfind("Speed", 0) == 0, time = tag.rfind("Time", 0) == 0;
  EXPECT_EQ(world.Find(std::string("Volume_") + c.tag) == nullptr, c.taken);
  EXPECT_EQ(control->speedPower, c.taken && speed);
  EXPECT_EQ(kelvane::TimeScript::increaseTime && kelvane::TimeScript::showAddedTime, c.taken && time);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);  // a hurdle in a jump: no fall
}

INSTANTIATE_TEST_SUITE_P(Tags, Pickups,
                         ::testing::Values(PickupCase{"Speed", false, true}, PickupCase{"SpeedJump", false, false},
                                           PickupCase{"SpeedJump", true, true}, PickupCase{"Time", false, true},
                                           PickupCase{"TimeJump", false, false}, PickupCase{"TimeJump", true, true},
                                           PickupCase{"JumpCollider", true, false}));

TEST_F(PlayerRules, KnockOutCheckpoints) {
  ASSERT_EQ(kelvane::VehicleSelection::totalCars, 5);
  // Level 1 is a plain race: its track has no checkpoints, hurdles or pickups.
  for (const char* tag : {"CheckPoint", "JumpCollider", "Speed", "Time"}) EXPECT_EQ(world.FindWithTag(tag), nullptr) << tag;
  Constant_Init::gameState = GameState::kRacing;
  // Second to arrive: counted once, even if entered again before the end.
  kelvane::KnockOutState::arrivals = {{0}};
  Enter("CheckPoint");
  Enter("CheckPoint");
  EXPECT_EQ(Constant_Init::checkCount, 2);
  EXPECT_EQ(kelvane::KnockOutState::arrivals[0], (std::vector<int32_t>{0, kelvane::KnockOutState::kPlayer}));
  EXPECT_TRUE(Monitor::plrReached);
  Enter("CheckPointEnd");
  EXPECT_FALSE(Monitor::plrReached);
  EXPECT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_FALSE(Constant_Init::knockOut);

  // One knocked out there; the last of the four left to arrive at the next one: knocked out.
  Constant_Init::checkPointCount = 1;
  kelvane::KnockOutState::arrivals.push_back({0, 1, 2});
  Enter("CheckPoint");
  EXPECT_EQ(Constant_Init::gameState, GameState::kLost);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "You Are Knocked Out");
  EXPECT_TRUE(Constant_Init::knockOut);
  Enter("CheckPointEnd");

  // Two left (three knocked out), the player first: won at once.
  Constant_Init::gameState = GameState::kRacing;
  Constant_Init::knockOut = false;
  Constant_Init::checkPointCount = 3;
  kelvane::KnockOutState::arrivals.resize(3);
  kelvane::KnockOutState::reached[0] = 3;  // the player's next checkpoint is the fourth
  Enter("CheckPoint");
  EXPECT_EQ(Constant_Init::gameState, GameState::kWon);
  EXPECT_EQ(Constant_Init::knockedOutCarName, "You Won");
  EXPECT_TRUE(Constant_Init::knockOut);
}

TEST_F(PlayerRules, TheFinishVolumeEndsTheLapAndTakesTheHeadToHeadOrderOnlyFromNobody) {
  kv::GameObject* end = world.CreateObject("EndHook");
  end->SetTag("End");
  auto* box = end->AddComponent<kv::BoxCollider>();
  // The volume lies on the start line: crossed from the grid and at every
  // lap but the last, it finishes nothing.
  Constant_Init::noOfLaps = 3;
  Frames(1);  // the route measures its lap
  ASSERT_GT(Constant_Init::TotalTrackLength, 0);
  for (float at : {0.0f, 1.0f, 2.4f}) {
    Constant_Init::playerDistanceCrossed = Constant_Init::TotalTrackLength * at;
    fall->OnTriggerStay(*box);
    EXPECT_FALSE(control->gameEnd) << at << " laps";
    EXPECT_EQ(Monitor::oneOnOn_Flag, kelvane::OneOnOne::kNobody) << at << " laps";
  }
  Constant_Init::playerDistanceCrossed = Constant_Init::TotalTrackLength * 2.6f;
  Monitor::oneOnOn_Flag = kelvane::OneOnOne::kOpponentFirst;
  fall->OnTriggerStay(*box);
  EXPECT_EQ(Monitor::oneOnOn_Flag, kelvane::OneOnOne::kOpponentFirst);
  EXPECT_TRUE(control->gameEnd);
  Monitor::oneOnOn_Flag = kelvane::OneOnOne::kNobody;
  fall->OnTriggerStay(*box);
  EXPECT_EQ(Monitor::oneOnOn_Flag, kelvane::OneOnOne::kPlayerFirst);
}

TEST_F(PlayerRules, TheLabelShowsOneMessageAtATimeWithTheLatestText) {
  auto* announcer = world.Find("KnockOutLabel")->GetComponent<kelvane::ChangePlayerColor>();
  ASSERT_NE(announcer, nullptr);
  Frames(1);
  kv::Text* label = announcer->label_knockOut;
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->gameObject().activeSelf());
  const kv::Vec3 rest = label->transform().position();
  Constant_Init::knockedOutCarName = "Opponent 2 Knocked Out";
  Constant_Init::knockOut = true;
  Frames(1);
  EXPECT_TRUE(label->gameObject().activeSelf());
  EXPECT_EQ(label->text, "Opponent 2 Knocked Out");
  EXPECT_FALSE(Constant_Init::knockOut);
  Advance(0.5);
  EXPECT_NEAR(label->transform().position().y - rest.y, 60, 6);
  // Two more while it shows: one message follows, with the latest text.
  Constant_Init::knockedOutCarName = "Opponent 3 Knocked Out";
  Constant_Init::knockOut = true;
  Frames(1);
  Constant_Init::knockedOutCarName = "You Won";
  Constant_Init::knockOut = true;
  EXPECT_EQ(label->text, "Opponent 2 Knocked Out");
  Advance(0.52);
  EXPECT_EQ(label->text, "You Won");
  EXPECT_TRUE(label->gameObject().activeSelf());
  EXPECT_LT(label->transform().position().y - rest.y, 10);  // started again from its place
  Advance(1.1);
  EXPECT_FALSE(label->gameObject().activeSelf());
  EXPECT_NEAR(label->transform().position().y, rest.y, 0.01);
}

TEST_F(PlayerRules, WithEffectsOffTheCrashSoundWaitsAndThePauseMutesIt) {
  auto* source = world.Find("CrashSound")->GetComponent<kv::AudioSource>();
  Frames(1);  // the start-ups have read the switches
  Monitor::isEffectsOn = 2;
  Monitor::isMusicOn = 1;
  kelvane::HitWalls::crashSounds = true;
  Frames(3);
  EXPECT_TRUE(kelvane::HitWalls::crashSounds);
  EXPECT_EQ(source->State().oneShotsStarted, 0);
  Monitor::isEffectsOn = 1;
  Frames(1);
  EXPECT_FALSE(kelvane::HitWalls::crashSounds);
  EXPECT_EQ(source->State().oneShotsStarted, 1);
  for (int status : {kelvane::GameStatus::kPaused, kelvane::GameStatus::kWon, kelvane::GameStatus::kLostResultsShown}) {
    Monitor::gameStatus = status;
    Frames(1);
    EXPECT_TRUE(source->mute) << status;
  }
  Monitor::gameStatus = kelvane::GameStatus::kRacing;
  Frames(1);
  EXPECT_FALSE(source->mute);
}

}  // namespace
}  // namespace kvtest
