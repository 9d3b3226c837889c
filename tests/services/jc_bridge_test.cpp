// The event hub: safe to raise with nobody listening, subscribers called in
// order with the result, the interstitial request's log line.
#include <gtest/gtest.h>

#include "game/services/jc_bridge.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kelvane::JCBridge;

class Hub : public WorldTest {};

TEST_F(Hub, EveryEventRaisedWithNobodyListeningIsSafe) {
  LogCapture log;
  JCBridge::LaunchAdInterstitial();
  JCBridge::LaunchRewardVideoAd();
  JCBridge::HideBannerAd();
  JCBridge::ShowBannerAd();
  JCBridge::LevelCompleted(true);
  JCBridge::LevelCompleted(false);
  JCBridge::OnContinueAdRewarded.Raise();  // the one event with no start-up callback
  EXPECT_EQ(JCBridge::OnContinueAdRewarded.count(), 0u);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"LaunchAdInterstitial "});
}

TEST_F(Hub, SubscribersHearInOrderAndCanLeave) {
  std::string heard;
  const int a = JCBridge::OnLevelCompleted.Subscribe([&](bool won) { heard += won ? "a1 " : "a0 "; });
  JCBridge::OnLevelCompleted.Subscribe([&](bool won) { heard += won ? "b1 " : "b0 "; });
  JCBridge::LevelCompleted(true);
  JCBridge::LevelCompleted(false);
  JCBridge::OnLevelCompleted.Unsubscribe(a);
  JCBridge::LevelCompleted(true);
  EXPECT_EQ(heard, "a1 b1 a0 b0 b1 ");
  int shown = 0;
  JCBridge::OnLaunchAdInterstitial.Subscribe([&] { ++shown; });
  JCBridge::LaunchAdInterstitial();
  EXPECT_EQ(shown, 1);
}

TEST_F(Hub, LeaderboardAndAchievementRequestsStayRaised) {
  JCBridge::LaunchLeaderboards();
  JCBridge::LaunchLeaderboards();
  JCBridge::LaunchAchievements();
  EXPECT_TRUE(JCBridge::lbLaunch);
  EXPECT_TRUE(JCBridge::achLaunch);
}

}  // namespace
}  // namespace kvtest
