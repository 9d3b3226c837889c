// The one ads controller of the app: keeps an interstitial, a banner and the
// shared rewarded video loaded through the ads SDK, shows the interstitial
// and the rewarded video when the event hub asks for them, and records the
// rewarded video's outcome in the hub. Lives for the whole run; a second
// copy destroys itself at creation. `InstantiateAd` brings it into being
// from its template, once per run.
#pragma once

#include <memory>
#include <string>

#include "game/state/services_state.h"
#include "game/services/jc_bridge.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv::ads {
class AdsSdk;
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
}  // namespace kv::ads

namespace kelvane {

enum class BannerPos : int32_t { LowerCenter = 0, LowerLeft = 1, LowerRight = 2, UpperCenter = 3, UpperLeft = 4, UpperRight = 5, none = 6 };

class GoogleMobileAdsHandler : public kv::Component, public GoogleMobileAdsHandlerState {
  KV_COMPONENT(GoogleMobileAdsHandler)
 public:
  std::string adId;             // the application id given to the SDK
  std::string instertialAdId;   // ad unit of the interstitial
  std::string bannerAdId;       // ad unit of the banner
  std::string rewardVideoId;    // ad unit of the rewarded video
  BannerPos bannerPos = BannerPos::LowerCenter;
  int32_t INVOKE_REWARD_AD_TIME = 5;  // seconds of game time between refresh checks

  std::shared_ptr<kv::ads::InterstitialAd> interstitial;
  kv::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;
  std::shared_ptr<kv::ads::BannerView> bannerView;
  float _time = 0;  // seconds towards the next refresh check

  static void Reflect(kv::Fields<GoogleMobileAdsHandler>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void LaodInstertialAd();
  void CreateBannerAd();
  void LoadRewardVideoAd();
  void ShowInstertialAd();
  void ShowRewardVideoAd();

 private:
  void SubscribeBanner();
  void SubscribeRewardVideo();
  kv::ads::AdsSdk* sdk_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // SDK callbacks check it
  int hubInterstitial_ = 0, hubReward_ = 0;                   // hub subscriptions
};

// Makes the ads object from its template the first time any scene starts one.
class InstantiateAd : public kv::Component, public InstantiateAdState {
  KV_COMPONENT(InstantiateAd)
 public:
  kv::TemplateRef Ad_Mob;  // the template that carries the ads controller
  static void Reflect(kv::Fields<InstantiateAd>& f);
  void Start() override;
};

}  // namespace kelvane
