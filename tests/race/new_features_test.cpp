// A level's mode set-up over the real overlay.
#include <gtest/gtest.h>

#include "game/race/monitor.h"
#include "game/race/new_features.h"
#include "game/state/constant_init.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::Monitor;
using kelvane::NewFeatures;
using kelvane::SelectLevelName;

// Fixture that builds a level's set-up by hand and reads its effect from the overlay's texts and
// the monitor's static fields. Those outlast a set-up, so tests that make several destroy each one
// before the next.
class Modes : public GameTest {
 protected:
  void SetUp() override {
    Load("Essential");
    Frames(1);
    m = Monitor::delegateObject;
    ASSERT_NE(m, nullptr);
  }
  NewFeatures* Make(SelectLevelName mode, bool ko, bool time, bool pos, const char* name = "Level") {
    kv::GameObject* o = world.CreateObject(name);
    // Kept inactive while its fields are filled in, so that the component starts with the chosen
    // mode and flags; the frame after activation lets it apply them.
    o->SetActive(false);
    auto* n = o->AddComponent<NewFeatures>();
    n->selectLevelName = mode;
    n->display_knockOut = ko, n->display_Time = time, n->display_Position = pos;
    o->SetActive(true);
    Frames(1);
    return n;
  }
  // Gives 0 for a hidden text, 1 to 3 for the slot whose height it has, and -1 for a shown text at
  // no slot. The heights are compared exactly, so a text must sit on the stored value.
  int Slot(kv::Text* t) {
    // Looks at the text's own flag, so the answer does not depend on whether the HUD around it is
    // showing.
    if (!t->gameObject().activeSelf()) return 0;
    for (int s = 1; s <= 3; ++s)
      if (t->transform().position().y == Monitor::arrangedPos[static_cast<size_t>(s)]) return s;
    return -1;
  }
  Monitor* m = nullptr;
};

// Runs all eight combinations. A hidden text leaves no gap: with knock-out and position on but
// time off, position moves up from slot 3 to slot 2.
TEST_F(Modes, ShownTextsStackFromTheTopSlotInAFixedOrder) {
  struct Case {
    bool ko, time, pos;
    int koSlot, timeSlot, posSlot;  // 0 = hidden
  } cases[] = {
      {true, true, true, 1, 2, 3},  {true, true, false, 1, 2, 0},  {true, false, true, 1, 0, 2},
      {true, false, false, 1, 0, 0}, {false, true, true, 0, 1, 2}, {false, true, false, 0, 1, 0},
      {false, false, true, 0, 0, 1}, {false, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    NewFeatures* n = Make(SelectLevelName::fivePlayerRace, c.ko, c.time, c.pos);
    SCOPED_TRACE(testing::Message() << c.ko << c.time << c.pos);
    EXPECT_EQ(Slot(m->textDisKnockOut), c.koSlot);
    EXPECT_EQ(Slot(m->textDisTime), c.timeSlot);
    EXPECT_EQ(Slot(m->textDisPosition), c.posSlot);
    world.Destroy(&n->gameObject());
    Frames(1);
  }
}

TEST_F(Modes, ModeFlagsTitleLevelNumberAndKnockOutCount) {
  struct Case {
    SelectLevelName mode;
    bool oneOnOne, knockOut;
    const char* title;
  } cases[] = {
      {SelectLevelName::oneOnOne, true, false, "Head To Head"},
      {SelectLevelName::fivePlayerRace, false, false, "Multiplayer Rivalry"},
      {SelectLevelName::knockOutRace, false, true, "Survival Of The Fittest"},
      {SelectLevelName::NitroBoost, false, false, "Nitro Craze"},
      {SelectLevelName::TimeTrial, false, false, "Time Crunch"},
      {SelectLevelName::ObstacleJumpRace, false, false, "Hop Hurdles"},
  };
  // These two values feed the texts checked below: the selection gives "Level 4", the opponent
  // total the 4 in "0/4".
  kelvane::Constant_Init::LevelSelection = 4;
  Monitor::totalOpponent = 4;
  for (const Case& c : cases) {
    NewFeatures* n = Make(c.mode, true, false, false);
    // Both flags are static, so a set-up must also clear what an earlier one set: the second case
    // expects false here after the first made it true.
    EXPECT_EQ(Monitor::isOneOnOneRace, c.oneOnOne);
    EXPECT_EQ(Monitor::isKnockOut, c.knockOut);
    EXPECT_EQ(m->textLevelName->text, c.title);
    EXPECT_EQ(m->textDisKnockOut->text, "knock Out : 0/4");
    world.Destroy(&n->gameObject());
    Frames(1);
  }
  Make(SelectLevelName::fivePlayerRace, false, false, true);  // one that stays for the race
  EXPECT_TRUE(m->textLevelNum->enabled());
  EXPECT_EQ(m->textLevelNum->text, "Level 4");
  // The number is on when the set-up has run and must have gone by 4.1 s; it is the text component
  // that is disabled.
  Advance(4.1);
  EXPECT_FALSE(m->textLevelNum->enabled());
}

TEST_F(Modes, OnlyThePlayersSetUpShowsOrHidesTheJumpButton) {
  auto* jump = &m->jumpButton->gameObject();
  // Switched on first, so that being left alone can be told from being hidden in both halves of
  // the test.
  jump->SetActive(true);
  NewFeatures* n = Make(SelectLevelName::ObstacleJumpRace, false, false, true, "Level");
  EXPECT_TRUE(jump->activeSelf());  // not on "PlayerCar": left alone
  world.Destroy(&n->gameObject());
  Make(SelectLevelName::fivePlayerRace, false, false, true, "PlayerCar");
  EXPECT_FALSE(jump->activeSelf());
}

}  // namespace
}  // namespace kvtest
