/*
 * Keeps three kinds of ad loaded and shows two of them on request. Awake settles which copy is the
 * controller, Start fetches the SDK, makes the first loads and subscribes to the hub, and Update
 * repeats the loads on a timer. Each load method returns early when its ad is already there, so
 * repeating them is cheap. The interstitial and rewarded video callbacks test the shared alive_
 * flag before they act, because the SDK may call them after this component is gone.
 */
#include "game/services/google_mobile_ads_handler.h"

#include <cstdio>

#include "platform/ads/ads.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kelvane {
namespace {

// LowerCenter has no case of its own and takes the default. The value none would land there too,
// but CreateBannerAd returns before asking for its placement.
kv::ads::AdPosition PlacementOf(BannerPos p) {
  using kv::ads::AdPosition;
  switch (p) {
    case BannerPos::LowerLeft: return AdPosition::kBottomLeft;
    case BannerPos::LowerRight: return AdPosition::kBottomRight;
    case BannerPos::UpperCenter: return AdPosition::kTop;
    case BannerPos::UpperLeft: return AdPosition::kTopLeft;
    case BannerPos::UpperRight: return AdPosition::kTopRight;
    default: return AdPosition::kBottom;
  }
}

// A double as its shortest plain text: 1 -> "1", 2.5 -> "2.5".
std::string NumberText(double v) {
  char buf[64];
  // Raises the precision until the text reads back as the same double: 2.5 first prints as "2",
  // which fails, then as "2.5", which matches. Seventeen significant digits are enough for any
  // finite double; a NaN never matches, so it simply keeps the last text.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    double back = 0;
    if (std::sscanf(buf, "%lf", &back) == 1 && back == v) break;
  }
  return buf;
}

}  // namespace

void GoogleMobileAdsHandler::Reflect(kv::Fields<GoogleMobileAdsHandler>& f) {
  f.Add("adId", &GoogleMobileAdsHandler::adId)
      .Add("instertialAdId", &GoogleMobileAdsHandler::instertialAdId)
      .Add("bannerAdId", &GoogleMobileAdsHandler::bannerAdId)
      .Add("rewardVideoId", &GoogleMobileAdsHandler::rewardVideoId)
      .Add("bannerPos", &GoogleMobileAdsHandler::bannerPos)
      .Add("INVOKE_REWARD_AD_TIME", &GoogleMobileAdsHandler::INVOKE_REWARD_AD_TIME);
}

void GoogleMobileAdsHandler::Awake() {
  // A later copy leaves instance untouched, which is how Start and OnDestroy recognise it and skip
  // their work.
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(&gameObject());
}

void GoogleMobileAdsHandler::OnDestroy() {
  *alive_ = false;
  // A duplicate stops here, so its destruction cannot clear the pointer or the subscriptions of
  // the surviving controller.
  if (instance != this) return;
  instance = nullptr;
  JCBridge::OnLaunchAdInterstitial.Unsubscribe(hubInterstitial_);
  JCBridge::OnLaunchRewardVideoAd.Unsubscribe(hubReward_);
}

void GoogleMobileAdsHandler::Start() {
  if (instance != this) return;
  sdk_ = world().service<kv::ads::AdsSdk>();
  // With sdk_ null the timer and the load methods do nothing, and the hub subscriptions below are
  // never made.
  if (!sdk_) {
    kv::Log("GoogleMobileAdsHandler: no ads SDK in this run");
    return;
  }
  sdk_->Initialize(adId);
  rewardBasedVideo = &sdk_->RewardBasedVideo();
  kv::Log("rewardBasedVideo " + rewardBasedVideo->ToString());
  LaodInstertialAd();
  CreateBannerAd();
  LoadRewardVideoAd();
  SubscribeRewardVideo();
  hubInterstitial_ = JCBridge::OnLaunchAdInterstitial.Subscribe([this] { ShowInstertialAd(); });
  hubReward_ = JCBridge::OnLaunchRewardVideoAd.Subscribe([this] { ShowRewardVideoAd(); });
}

void GoogleMobileAdsHandler::Update() {
  if (!sdk_) return;
  _time += static_cast<float>(time().deltaTime);
  // The excess over the interval is dropped, not carried over: with 5, a frame that reaches 5.02
  // restarts the count from 0.
  if (_time > static_cast<float>(INVOKE_REWARD_AD_TIME)) {
    _time = 0;
    LoadRewardVideoAd();
    LaodInstertialAd();
    CreateBannerAd();
  }
}

void GoogleMobileAdsHandler::LaodInstertialAd() {
  if (!sdk_) return;
  if (interstitial && interstitial->IsLoaded()) return;
  // One that is still loading is replaced, not destroyed.
  interstitial = sdk_->CreateInterstitial(instertialAdId);
  // The ad stores this callback itself, so capturing a shared_ptr would make the ad keep itself
  // alive for ever.
  std::weak_ptr<kv::ads::InterstitialAd> weak = interstitial;
  std::weak_ptr<bool> alive = alive_;
  interstitial->events.closed.Add([weak, alive] {
    if (alive.expired() || !*alive.lock()) return;
    // Listeners hear of the close before the ad is destroyed. Afterwards the handle reports not
    // loaded, so the next refresh check creates a new interstitial.
    OnInterstatialAdClosed.Raise();
    if (auto ad = weak.lock()) ad->Destroy();  // the handle stays; it reports not loaded
  });
  interstitial->LoadAd(kv::ads::AdRequest::Default());
}

void GoogleMobileAdsHandler::CreateBannerAd() {
  // A banner is created once; later refresh checks find bannerView set and leave here.
  if (!sdk_ || bannerView || bannerPos == BannerPos::none) return;
  bannerView = sdk_->CreateBanner(bannerAdId, kv::ads::AdSize::kSmartBanner, PlacementOf(bannerPos));
  // The handlers go on before LoadAd, so the outcome of this request cannot slip past them.
  SubscribeBanner();
  bannerView->LoadAd(kv::ads::AdRequest::Default());
}

void GoogleMobileAdsHandler::SubscribeBanner() {
  auto& e = bannerView->events;
  e.loaded.Add([] { kv::Log("HandleAdLoaded event received"); });
  e.failedToLoad.Add(
      [](const std::string& m) { kv::Log("HandleFailedToReceiveAd event received with message: " + m); });
  e.opening.Add([] { kv::Log("HandleAdOpened event received"); });
  e.closed.Add([] { kv::Log("HandleAdClosed event received"); });
  e.leftApplication.Add([] {});
}

void GoogleMobileAdsHandler::LoadRewardVideoAd() {
  if (!rewardBasedVideo || rewardBasedVideo->IsLoaded()) return;
  rewardBasedVideo->LoadAd(kv::ads::AdRequest::Default(), rewardVideoId);
}

void GoogleMobileAdsHandler::SubscribeRewardVideo() {
  auto& v = *rewardBasedVideo;
  std::weak_ptr<bool> alive = alive_;
  // The flag reads false between OnDestroy and the freeing of the component, and is expired after
  // that. Testing expired first keeps a null pointer from being dereferenced.
  auto live = [alive] { return !alive.expired() && *alive.lock(); };
  v.events.loaded.Add([live] {
    if (live()) kv::Log("HandleRewardBasedVideoLoaded event received");
  });
  v.events.failedToLoad.Add([live](const std::string& m) {
    if (live()) kv::Log("HandleRewardBasedVideoFailedToLoad event received with message: " + m);
  });
  v.events.opening.Add([live] {
    if (!live()) return;
    // Clears the outcome of the previous video, so an old giveReward cannot be taken for the
    // result of this one.
    JCBridge::rewardVideoStatus = RewardVideoStatus::none;
    kv::Log("HandleRewardBasedVideoOpened event received");
  });
  v.started.Add([live] {
    if (live()) kv::Log("HandleRewardBasedVideoStarted event received");
  });
  v.rewarded.Add([live](const kv::ads::Reward& r) {
    if (!live()) return;
    kv::Log("HandleRewardBasedVideoRewarded event received for " + NumberText(r.amount) + " " + r.type);
    // An interim mark only; the closed handler turns it into the final outcome.
    JCBridge::rewardVideoStatus = RewardVideoStatus::completeWatched;
  });
  v.events.closed.Add([live] {
    if (!live()) return;
    // A rewarded viewing goes none, completeWatched, giveReward; one closed early goes none,
    // dontGiveReward. The status is written before the event is raised, so listeners read the
    // final value.
    JCBridge::rewardVideoStatus = JCBridge::rewardVideoStatus == RewardVideoStatus::completeWatched
                                      ? RewardVideoStatus::giveReward
                                      : RewardVideoStatus::dontGiveReward;
    OnRewardVideoClosed.Raise();
  });
  v.events.leftApplication.Add([] {});
}

void GoogleMobileAdsHandler::ShowInstertialAd() {
  if (interstitial) {
    interstitial->Show();  // the SDK decides whether it is ready
    return;
  }
  // With no interstitial there is nothing that could close, so the event is raised at once and
  // code waiting for it can go on.
  OnInterstatialAdClosed.Raise();
}

void GoogleMobileAdsHandler::ShowRewardVideoAd() {
  // When no video is ready no closed event is raised and rewardVideoStatus keeps its earlier
  // value.
  if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
}

void InstantiateAd::Reflect(kv::Fields<InstantiateAd>& f) { f.Add("Ad_Mob", &InstantiateAd::Ad_Mob); }

void InstantiateAd::Start() {
  if (Ad_exist_flag) return;
  // Set before Instantiate, so another InstantiateAd started during that call finds it already
  // set.
  Ad_exist_flag = true;
  world().Instantiate(Ad_Mob, kv::Vec3(0), kv::Quat(1, 0, 0, 0));
}

KV_REGISTER_COMPONENT(GoogleMobileAdsHandler)
KV_REGISTER_COMPONENT(InstantiateAd)

}  // namespace kelvane
