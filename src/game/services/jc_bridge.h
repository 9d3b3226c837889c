// The static hub between game scripts and platform services: game code
// asks for an interstitial, a rewarded video, the banner, leaderboards and
// achievements, and announces level results; the ads controller and the
// analytics reporter subscribe. Raising an event nobody listens to is safe.
#pragma once

#include "game/state/services_state.h"

namespace kelvane {

// The hub's operations; its events and values are JCBridgeState's.
struct JCBridge : JCBridgeState {
  static void LaunchAdInterstitial();
  static void LaunchRewardVideoAd() { OnLaunchRewardVideoAd.Raise(); }
  static void HideBannerAd() { OnHideBannerAd.Raise(); }
  static void ShowBannerAd() { OnShowBannerAd.Raise(); }
  static void LevelCompleted(bool stats) { OnLevelCompleted.Raise(stats); }
  static void LaunchLeaderboards() { lbLaunch = true; }
  static void LaunchAchievements() { achLaunch = true; }
};

}  // namespace kelvane
