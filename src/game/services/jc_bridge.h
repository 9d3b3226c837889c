// The static hub between game scripts and platform services: game code
// asks for an interstitial, a rewarded video, the banner, leaderboards and
// achievements, and announces level results; the ads controller and the
// analytics reporter subscribe. Raising an event nobody listens to is safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvane {

enum class RewardVideoStatus : int32_t { none = 0, completeWatched = 1, inCompleteWatched = 2, giveReward = 3, dontGiveReward = 4 };

// A multicast list of callbacks, called in the order subscribed.
template <class... Args>
class HubEvent {
 public:
  using Callback = std::function<void(Args...)>;
  HubEvent() : HubEvent(true) {}
  explicit HubEvent(bool withNoOp) : withNoOp_(withNoOp) { Reset(); }
  // Returns an id to unsubscribe with.
  int Subscribe(Callback cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    next->push_back({nextId_, std::move(cb)});
    list_ = std::move(next);
    return nextId_++;
  }
  void Unsubscribe(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>();
    for (auto& e : *list_)
      if (e.first != id) next->push_back(e);
    list_ = std::move(next);
  }
  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot = list_;
    }
    for (auto& [id, cb] : *snapshot) cb(args...);
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_->size();
  }
  // Back to the start-up list (the no-op callback only, where it has one).
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto fresh = std::make_shared<List>();
    if (withNoOp_) fresh->push_back({0, [](Args...) {}});
    list_ = std::move(fresh);
  }

 private:
  using List = std::vector<std::pair<int, Callback>>;
  bool withNoOp_;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  int nextId_ = 1;
};

struct JCBridge {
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

  static void LaunchAdInterstitial();
  static void LaunchRewardVideoAd() { OnLaunchRewardVideoAd.Raise(); }
  static void HideBannerAd() { OnHideBannerAd.Raise(); }
  static void ShowBannerAd() { OnShowBannerAd.Raise(); }
  static void LevelCompleted(bool stats) { OnLevelCompleted.Raise(stats); }
  static void LaunchLeaderboards() { lbLaunch = true; }
  static void LaunchAchievements() { achLaunch = true; }

  // Every event and value back to its start-up state (tests).
  static void Reset();
};

}  // namespace kelvane
