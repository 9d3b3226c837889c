// The result panels' animation (GameOver) and the level title (GuiTextUp_Down).
#include <gtest/gtest.h>

#include "game/localization/language.h"
#include "game/results/game_over.h"
#include "menus/menu_fixture.h"

namespace kvtest {
namespace {

// Sets a race's figures by hand, lets the overlay fill its result panel, and reads the texts and
// scales that appear as game time advances. Win loads the overlay, writes the figures and the won
// status, then runs frames until the status says the panel has filled itself; the losing test sets
// its status directly. The last test loads a level instead and follows its title down and away.
// Times are whole hundredths of a second, so 5999 reads 00:59:99.
class ResultPanel : public MenuTest {
 protected:
  // The win panel of level 1 (already counted on to 2) with this race's figures.
  void Win(int raceTime, int storedBest, int previousBest, int place, int oneOnOne = 0) {
    Load("Essential");
    kelvane::ApplyLanguageSet(0);
    Frames(1);
    Constant_Init::LevelSelection = 2;
    store().SetInt(keys::BestTime(1), storedBest);
    Monitor::timeTaken = raceTime;
    Monitor::prevTimeTaken = previousBest;
    Monitor::oneOnOn_Flag = oneOnOne;
    Constant_Init::playerPosition = place;
    // The status sets the panel going, so the times, the place and the one-on-one flag must
    // already hold this race's figures when the next frame runs.
    Monitor::gameStatus = GameStatus::kWon;
    Frames(1);  // the monitor shows the panel
    for (int i = 0; i < 3 && Monitor::gameStatus == GameStatus::kWon; ++i) Frames(1);
    ASSERT_EQ(Monitor::gameStatus, GameStatus::kWonResultsShown);  // the panel filled itself
  }
  std::string Heading() { return TextOf("Overlay/GameWinMenu/Heading"); }
  bool DescriptionShown() { return Get<kv::Text>("Overlay/GameWinMenu/Description")->enabled(); }
  float Scale(const char* child) { return world.Find(std::string("Overlay/GameWinMenu/") + child)->transform().localScale().y; }
};

TEST_F(ResultPanel, TheHeadingIsTypedThenTheDescriptionBlinks) {
  Win(5999, 5999, 0, 1);
  EXPECT_EQ(Heading(), "W");
  // A letter comes every 0.13 s, the first at once: the fifth is there at 0.52 s, the sixth at
  // 0.65 s, and blinking begins one step later, at 0.78 s.
  Advance(0.6);
  EXPECT_EQ(Heading(), "Winne");
  Advance(0.1);  // 0.7 s: the sixth letter came at 0.65 s
  EXPECT_EQ(Heading(), "Winner");
  EXPECT_FALSE(DescriptionShown());
  Advance(0.12);  // 0.82 s: blinking since 0.78 s
  EXPECT_TRUE(DescriptionShown());
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/Description"), "1st Place");
  Advance(0.55);
  EXPECT_FALSE(DescriptionShown());
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/TimeTaken"), "Time Taken: 00:59:99");
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/TimeBest"), "Best Time: 00:59:99") << "a first win: no previous best";
  Advance(2);
  EXPECT_GT(Scale("Star3"), 0.9f);
  EXPECT_GT(Scale("BestBadge"), 0.9f) << "the race set the best time";
}

TEST_F(ResultPanel, ASlowerWinShowsTheBestAndNoBadge) {
  // Second place fills two stars, so Star3 stays at scale 0. The race's 7000 misses the stored
  // 6543, which is 65.43 s, so no badge grows either.
  Win(7000, 6543, 0, 2);
  Advance(3);
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/TimeBest"), "Best Time: 01:05:43");
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/Description"), "2nd Place");
  EXPECT_GT(Scale("Star2"), 0.9f);
  EXPECT_FLOAT_EQ(Scale("Star3"), 0);
  EXPECT_FLOAT_EQ(Scale("BestBadge"), 0);
}

TEST_F(ResultPanel, ABeatenBestShowsTheOldOneAndAHeadToHeadWinHasNoPlace) {
  // A previous best other than 0 adds the second line to the best time. 366000 is 3660 s and reads
  // 61:00:00, as minutes do not roll over into hours.
  Win(366000, 366000, 6543, 1, kelvane::OneOnOne::kPlayerFirst);
  Advance(1.5);
  EXPECT_EQ(Heading(), "You Won");
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/TimeTaken"), "Time Taken: 61:00:00");
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/TimeBest"), "Best Time: 61:00:00\nPrevious Best Time: 01:05:43");
  EXPECT_EQ(TextOf("Overlay/GameWinMenu/Description"), "");
}

TEST_F(ResultPanel, TheLosePanelTypesItsHeadingAndNoTimes) {
  Load("Essential");
  kelvane::ApplyLanguageSet(0);
  Frames(1);
  Monitor::gameStatus = GameStatus::kLost;
  Frames(3);
  EXPECT_EQ(Monitor::gameStatus, GameStatus::kLostResultsShown);
  Advance(2);
  EXPECT_EQ(TextOf("Overlay/GameLooseMenu/Heading"), "-YOU LOSE-");
  EXPECT_EQ(Get<kv::Text>("Overlay/GameLooseMenu/Description")->text, "Try Again You can do it !");
}

TEST_F(ResultPanel, TheLevelTitleDropsInAndLeaves) {
  Load("level_3");
  Frames(2);
  kv::Text* title = Get<kv::Text>("LevelTitleCanvas/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Level -  3");
  EXPECT_TRUE(title->enabled());
  const float y0 = title->transform().position().y;
  Frames(3);
  EXPECT_LT(title->transform().position().y, y0) << "it comes down";
  Advance(1.5);
  EXPECT_FALSE(title->enabled());
}

}  // namespace
}  // namespace kvtest
