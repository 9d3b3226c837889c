#include "game/services/jc_bridge.h"

#include "platform/core/log.h"

namespace kelvane {

void JCBridge::LaunchAdInterstitial() {
  kv::Log("LaunchAdInterstitial ");
  OnLaunchAdInterstitial.Raise();
}

void JCBridge::Reset() {
  OnLaunchAdInterstitial.Reset();
  OnLaunchRewardVideoAd.Reset();
  OnHideBannerAd.Reset();
  OnShowBannerAd.Reset();
  OnLevelCompleted.Reset();
  OnContinueAdRewarded.Reset();
  lbNumber = lbScore = 0;
  lbLaunch = achLaunch = interstitialLaunch = rewardvideoAdLaunched = false;
  isVideoWatched = rewardFlag = isCrashed = freshLevelUnlocked = selectedBike = 0;
  rewardVideoStatus = RewardVideoStatus::none;
}

}  // namespace kelvane
