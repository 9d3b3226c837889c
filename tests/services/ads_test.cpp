// The ads controller over the null SDK: one controller a run, what it keeps
// loaded, the interstitial at pause, crash and result (never while racing),
// the closed event when nothing can show, the banner's place, the refresh
// interval and the rewarded video's outcome in the hub.
#include <gtest/gtest.h>

#include <optional>

#include "game/race/button_responder.h"
#include "game/race/monitor.h"
#include "game/services/google_mobile_ads_handler.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
#include "game/state/game_state.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::BannerPos;
using kelvane::Constant_Init;
using kelvane::GoogleMobileAdsHandler;
using kelvane::JCBridge;
using kelvane::RewardVideoStatus;
using kv::ads::AdKind;
using kv::ads::AdPosition;
namespace GameStatus = kelvane::GameStatus;
namespace GameState = kelvane::GameState;

class Ads : public GameTest {
 protected:
  Ads() : GameTest(nullptr, {.input = true}) {
    input.SetPlatform(kv::PlatformKind::kAndroid);
    GoogleMobileAdsHandler::OnInterstatialAdClosed.Subscribe([this] { ++closedEvents; });
  }

  // A controller of its own on a bare object, with the given banner place.
  GoogleMobileAdsHandler* MakeController(BannerPos pos) {
    kv::GameObject* o = world.CreateObject("Ads");
    o->SetActive(false);
    auto* c = o->AddComponent<GoogleMobileAdsHandler>();
    c->bannerPos = pos;
    c->instertialAdId = "inter";
    c->bannerAdId = "banner";
    c->rewardVideoId = "video";
    o->SetActive(true);
    return c;
  }
  void Race() {
    Load("Essential");
    Load("level_1");
    Frames(1);
    for (int i = 0; i < 20 && kelvane::Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.5);
    ASSERT_EQ(kelvane::Monitor::gameStatus, GameStatus::kRacing);
  }
  int shown() const { return ads.shownCount(AdKind::kInterstitial); }

  int closedEvents = 0;
};

TEST_F(Ads, OneControllerARunKeepsItsThreeAdsLoaded) {
  Load("Essential");
  Load("level_1");
  Frames(2);
  GoogleMobileAdsHandler* c = GoogleMobileAdsHandler::instance;
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(ads.initialized());
  EXPECT_TRUE(c->interstitial && c->interstitial->IsLoaded());
  EXPECT_TRUE(c->rewardBasedVideo && c->rewardBasedVideo->IsLoaded());
  ASSERT_TRUE(c->bannerView);
  EXPECT_TRUE(c->bannerView->visible());
  EXPECT_EQ(c->bannerView->position(), AdPosition::kBottom);
  // Every later scene with the loader, and a stray copy of the template, leave the one controller serving.
  Load("level_2");
  Load("Essential");
  world.Instantiate(world.scenes().FindTemplate("Ad_Mob"));
  Frames(2);
  EXPECT_EQ(world.FindObjectsOfType<GoogleMobileAdsHandler>().size(), 1u);
  EXPECT_EQ(GoogleMobileAdsHandler::instance, c);
  EXPECT_EQ(ads.loadCount(AdKind::kInterstitial), 1);
  EXPECT_EQ(ads.loadCount(AdKind::kBanner), 1);
  EXPECT_EQ(ads.loadCount(AdKind::kRewardedVideo), 1);
}

TEST_F(Ads, InterstitialsComeOnPauseCrashAndResultButNeverWhileRacing) {
  Race();
  Advance(8);
  EXPECT_EQ(shown(), 0);
  ASSERT_TRUE(kelvane::ButtonResponder::PauseRace(world));
  EXPECT_EQ(shown(), 1);
  Frames(2);  // the null SDK closes it at the next frame
  EXPECT_EQ(closedEvents, 1);
  kelvane::Monitor::gameStatus = GameStatus::kRacing;  // resumed
  world.time().timeScale = 1;
  Advance(6);  // the refresh brings a new one
  EXPECT_EQ(shown(), 1);
  kelvane::Monitor::gameStatus = GameStatus::kDoorsClosed;
  Constant_Init::gameState = GameState::kCrashed;
  Frames(1);
  EXPECT_EQ(shown(), 2);
  kelvane::Monitor::gameStatus = GameStatus::kRacing;
  Constant_Init::gameState = GameState::kRacing;
  world.time().timeScale = 1;
  Advance(6);
  EXPECT_EQ(shown(), 2);
  Constant_Init::gameState = GameState::kWon;
  Advance(3.2);
  EXPECT_EQ(shown(), 3);
  EXPECT_TRUE(kelvane::Monitor::gameStatus == GameStatus::kWon ||
              kelvane::Monitor::gameStatus == GameStatus::kWonResultsShown);  // the panel fills (22) as it shows
}

TEST_F(Ads, NothingToShowClosesAtOnceAndASpentAdShowsNothing) {
  GoogleMobileAdsHandler* c = MakeController(BannerPos::none);
  c->ShowInstertialAd();  // before its start: no interstitial exists
  EXPECT_EQ(closedEvents, 1);
  Frames(2);
  ASSERT_TRUE(c->interstitial->IsLoaded());
  c->ShowInstertialAd();
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(closedEvents, 1);  // the SDK's close comes in a later frame
  Frames(1);
  EXPECT_EQ(closedEvents, 2);
  EXPECT_FALSE(c->interstitial->IsLoaded());  // destroyed, handle kept
  c->ShowInstertialAd();
  Frames(2);
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(closedEvents, 2);
}

TEST_F(Ads, TheBannerSitsWhereBannerPosSays) {
  const std::pair<BannerPos, std::optional<AdPosition>> cases[] = {
      {BannerPos::LowerCenter, AdPosition::kBottom},    {BannerPos::LowerLeft, AdPosition::kBottomLeft},
      {BannerPos::LowerRight, AdPosition::kBottomRight}, {BannerPos::UpperCenter, AdPosition::kTop},
      {BannerPos::UpperLeft, AdPosition::kTopLeft},     {BannerPos::UpperRight, AdPosition::kTopRight},
      {BannerPos::none, std::nullopt}};
  for (auto [pos, want] : cases) {
    SCOPED_TRACE(static_cast<int>(pos));
    kelvane::ResetGameState();
    const size_t hubBefore = JCBridge::OnLaunchAdInterstitial.count();
    GoogleMobileAdsHandler* c = MakeController(pos);
    Advance(12);  // two refresh checks
    if (want) {
      ASSERT_TRUE(c->bannerView);
      EXPECT_EQ(c->bannerView->position(), *want);
    } else {
      EXPECT_FALSE(c->bannerView);
      EXPECT_TRUE(c->rewardBasedVideo->IsLoaded());
      EXPECT_EQ(JCBridge::OnLaunchAdInterstitial.count(), hubBefore + 1);
    }
    world.Destroy(&c->gameObject());
    Frames(1);
  }
}

TEST_F(Ads, TheRefreshRunsOnGameTimeStrictlyAboveItsInterval) {
  ads.ScriptLoad(AdKind::kInterstitial, false);
  ads.ScriptLoad(AdKind::kInterstitial, false);
  GoogleMobileAdsHandler* c = MakeController(BannerPos::none);
  Frames(20, 0.25);  // exactly 5 s
  EXPECT_EQ(ads.loadCount(AdKind::kInterstitial), 1);
  Frames(1, 0.25);
  EXPECT_EQ(ads.loadCount(AdKind::kInterstitial), 2);
  EXPECT_EQ(c->_time, 0.0f);
  world.time().timeScale = 0.001;  // paused: 250 s of real time count a quarter of a second
  Frames(1000, 0.25);
  EXPECT_EQ(ads.loadCount(AdKind::kInterstitial), 2);
  world.time().timeScale = 1;
  Frames(20, 0.25);
  EXPECT_EQ(ads.loadCount(AdKind::kInterstitial), 3);
}

TEST_F(Ads, TheRewardedVideoLeavesItsOutcomeInTheHub) {
  struct Case {
    bool toEnd;
    RewardVideoStatus want;
  };
  for (const Case& k : {Case{true, RewardVideoStatus::giveReward}, Case{false, RewardVideoStatus::dontGiveReward}}) {
    kelvane::ResetGameState();
    ads.watchVideoToEnd = k.toEnd;
    ads.holdShown = true;
    GoogleMobileAdsHandler* c = MakeController(BannerPos::none);
    Frames(2);
    ASSERT_TRUE(c->rewardBasedVideo->IsLoaded());
    int closed = 0;
    GoogleMobileAdsHandler::OnRewardVideoClosed.Subscribe([&] { ++closed; });
    LogCapture log;
    JCBridge::rewardVideoStatus = RewardVideoStatus::inCompleteWatched;
    JCBridge::LaunchRewardVideoAd();
    Frames(1);
    EXPECT_EQ(JCBridge::rewardVideoStatus, k.toEnd ? RewardVideoStatus::completeWatched : RewardVideoStatus::none);
    EXPECT_EQ(log.Contains("HandleRewardBasedVideoRewarded event received for 1 coins"), k.toEnd);
    EXPECT_TRUE(log.Contains("HandleRewardBasedVideoStarted event received"));
    ads.CloseShown();
    Frames(1);
    EXPECT_EQ(JCBridge::rewardVideoStatus, k.want);
    EXPECT_EQ(closed, 1);
    // Spent: a second request finds nothing loaded and raises nothing.
    JCBridge::LaunchRewardVideoAd();
    Frames(1);
    EXPECT_EQ(closed, 1);
    world.Destroy(&c->gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace kvtest
