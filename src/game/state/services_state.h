// The process-wide state of the game's links to platform services: the
// native bridge's events and request flags, the ads controller, the
// analytics reporter and the promotion display and buttons. Each component
// derives from its holder, so the scripts keep their names
// (`JCBridge::rewardVideoStatus`, `AppPromoCanvas::instance`).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/state/hub_event.h"

namespace kv {
class Transform;
}

namespace kelvane {

class AppPromoCanvas;
class AppPromoFrame;
class AppPromoTransform;
class GoogleMobileAdsHandler;

enum class RewardVideoStatus : int32_t { none = 0, completeWatched = 1, inCompleteWatched = 2, giveReward = 3, dontGiveReward = 4 };

// The native bridge's events and values (JCBridge): nothing persists them.
struct JCBridgeState {
  static inline HubEvent<> OnLaunchAdInterstitial;
  static inline HubEvent<> OnLaunchRewardVideoAd;
  static inline HubEvent<> OnHideBannerAd;
  static inline HubEvent<> OnShowBannerAd;
  static inline HubEvent<bool> OnLevelCompleted;
  static inline HubEvent<> OnContinueAdRewarded{false};  // nothing raises it
  static inline int32_t lbNumber = 0;
  static inline int32_t lbScore = 0;
  static inline bool lbLaunch = false;
  static inline bool achLaunch = false;
  static inline bool interstitialLaunch = false;
  static inline bool rewardvideoAdLaunched = false;
  static inline int32_t isVideoWatched = 0;
  static inline int32_t rewardFlag = 0;
  static inline RewardVideoStatus rewardVideoStatus = RewardVideoStatus::none;
  static inline int32_t isCrashed = 0;
  static inline int32_t freshLevelUnlocked = 0;
  static inline int32_t selectedBike = 0;
  // Every event and value back to its start-up state.
  static void Reset() {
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
};

// The ads controller (GoogleMobileAdsHandler).
struct GoogleMobileAdsHandlerState {
  static inline GoogleMobileAdsHandler* instance = nullptr;
  static inline HubEvent<> OnRewardVideoClosed;
  static inline HubEvent<> OnInterstatialAdClosed;
  static void Reset() {
    instance = nullptr;
    OnRewardVideoClosed.Reset();
    OnInterstatialAdClosed.Reset();
  }
};

// The ads object exists already (InstantiateAd): made once a run.
struct InstantiateAdState {
  static inline bool Ad_exist_flag = false;
  static void Reset() { Ad_exist_flag = false; }
};

// The analytics reporter (GameAnalyticsHelper).
struct GameAnalyticsHelperState {
  static inline bool oneTimeFlagForLevel = false;  // a result was reported since the last scene load
  static void Reset() { oneTimeFlagForLevel = false; }
};

// The promotion canvas (AppPromoCanvas).
struct AppPromoCanvasState {
  static inline AppPromoCanvas* instance = nullptr;  // the one live canvas, or null
  static void Reset() { instance = nullptr; }
};

// The promotion slots' shared values (AppPromoTransform).
struct AppPromoTransformState {
  static inline int32_t ShowAdNumber = 2;
  static inline std::array<AppPromoFrame*, 3> appPromoFramesStatic{};
  static inline AppPromoTransform* instance = nullptr;
  static inline AppPromoCanvas* appPromoCanvas = nullptr;
  static inline kv::Transform* framePosition = nullptr;
  static inline float width = 0, height = 0;
  static inline bool isAppAndroid = true;
  static inline std::string AppIDStatic;
  static inline int32_t changeAdAfterSecondsStatic = 6;
  static inline int32_t delayBetweenAdSecondsStatic = 0;
  static inline bool DeletePrefsStatic = false;
  static inline bool isAdActive = true;
  static inline bool isAdReadyStatic = false;
  static inline bool hideAfterAdReady = false;
  static void Reset() {
    ShowAdNumber = 2;
    appPromoFramesStatic = {};
    instance = nullptr;
    appPromoCanvas = nullptr;
    framePosition = nullptr;
    width = height = 0;
    isAppAndroid = true;
    AppIDStatic.clear();
    changeAdAfterSecondsStatic = 6;
    delayBetweenAdSecondsStatic = 0;
    DeletePrefsStatic = false;
    isAdActive = true;
    isAdReadyStatic = false;
    hideAfterAdReady = false;
  }
};

// The promotion buttons' shared values (AppPromoButton).
struct AppPromoButtonState {
  static inline std::vector<std::string> splittedAppIDsArray;  // empty until the first list answer of the run
  static inline HubEvent<int> adReadyEvent;
  static inline std::string IsDeviceRegistered;
  static void Reset() {
    splittedAppIDsArray.clear();
    adReadyEvent.Reset();
    IsDeviceRegistered.clear();
  }
};

// Every holder above.
void ResetServicesState();

}  // namespace kelvane
