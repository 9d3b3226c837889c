// A mobile ads SDK as the game sees it: initialise with an application id,
// banner views at one of six places, interstitials, and the one shared
// rewarded-video object. Every handle is loaded with a request and reports
// loaded, failed (with a message), opening, closed and leaving-application
// events; the rewarded video also reports started and rewarded. Events are
// delivered on the game thread, at the start of a frame, never inside the
// call that caused them.
//
// Two engines stand behind the interface: DesktopAds (house ads drawn by
// the game, with load latency, fill failures and a frequency cap) and
// NullAds (no drawing; outcomes scripted by tests).
//
//   auto* sdk = world().service<kv::ads::AdsSdk>();
//   auto ad = sdk->CreateInterstitial("unit");
//   ad->events.loaded.Add([] { ... });
//   ad->LoadAd(kv::ads::AdRequest::Default());
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/subsystem.h"
#include "platform/render/render_types.h"

namespace kv {
class Input;
}

namespace kv::ads {

// A list of callbacks, called in the order added.
template <class... Args>
class Signal {
 public:
  void Add(std::function<void(Args...)> f) { fns_.push_back(std::move(f)); }
  void Raise(Args... a) const {
    const auto copy = fns_;  // a callback may add another
    for (auto& f : copy) f(a...);
  }
  size_t count() const { return fns_.size(); }

 private:
  std::vector<std::function<void(Args...)>> fns_;
};

enum class AdPosition { kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight };
enum class AdSize { kSmartBanner, kBanner };
const char* AdPositionName(AdPosition p);

// A load request. The game only ever sends the default one.
struct AdRequest {
  static AdRequest Default() { return {}; }
};

struct Reward {
  std::string type;   // what the reward is, as the ad unit names it
  double amount = 0;  // how much of it
};

struct AdEvents {
  Signal<> loaded;
  Signal<const std::string&> failedToLoad;  // the SDK's message
  Signal<> opening;
  Signal<> closed;
  Signal<> leftApplication;
};

enum class AdKind { kInterstitial, kBanner, kRewardedVideo };

class AdsEngine;

// What every handle shares: its state and its engine.
class AdUnit : public std::enable_shared_from_this<AdUnit> {
 public:
  enum class State { kIdle, kLoading, kLoaded, kShowing, kDestroyed };
  AdUnit(AdsEngine& engine, AdKind kind, std::string unitId);
  virtual ~AdUnit() = default;
  AdEvents events;
  AdKind kind() const { return kind_; }
  const std::string& unitId() const { return unitId_; }
  State state() const { return state_; }

 protected:
  friend class AdsEngine;
  AdsEngine& engine_;
  AdKind kind_;
  std::string unitId_;
  State state_ = State::kIdle;
  uint64_t loadToken_ = 0;  // the load under way; an older one's answer is dropped
};

class InterstitialAd : public AdUnit {
 public:
  using AdUnit::AdUnit;
  bool IsLoaded() const { return state_ == State::kLoaded; }
  void LoadAd(const AdRequest& request);
  // Shows it when loaded; otherwise the SDK logs and does nothing.
  void Show();
  // Releases it: it reports not loaded from now on and sends no more events.
  void Destroy();
};

class BannerView : public AdUnit {
 public:
  BannerView(AdsEngine& engine, std::string unitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
  void Destroy();
  AdPosition position() const { return position_; }
  AdSize size() const { return size_; }
  bool visible() const { return state_ == State::kLoaded; }
  // Where it sits on a screen of `screen` pixels (bottom-left origin).
  render::Rect ScreenRect(Vec2 screen) const;

 private:
  AdSize size_;
  AdPosition position_;
};

class RewardBasedVideoAd : public AdUnit {
 public:
  using AdUnit::AdUnit;
  bool IsLoaded() const { return state_ == State::kLoaded; }
  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  void Show();
  std::string ToString() const;
  Signal<> started;
  Signal<const Reward&> rewarded;
};

class AdsSdk : public Subsystem {
 public:
  virtual void Initialize(const std::string& appId) = 0;
  virtual bool initialized() const = 0;
  // The single shared rewarded-video object.
  virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
};

// The shared machinery: handles, the event queue delivered at the frame
// start, loads that answer after a latency, and the full-screen ad on show.
class AdsEngine : public AdsSdk {
 public:
  AdsEngine();
  ~AdsEngine() override;
  void Initialize(const std::string& appId) override;
  bool initialized() const override { return initialized_; }
  RewardBasedVideoAd& RewardBasedVideo() override { return *rewarded_; }
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;

  void BeginFrame(World& world) override;

  // The full-screen ad on show, or null.
  const AdUnit* showing() const { return showing_.get(); }
  // Seconds of real time the ad on show has been up.
  double showingFor() const { return now_ - shownAt_; }
  // Every live banner (the desktop draws them).
  std::vector<std::shared_ptr<BannerView>> banners() const;
  // How many full-screen ads have opened, by kind (tests, the frequency cap).
  int shownCount(AdKind kind) const;

  // Ends the full-screen ad on show: the closed event (and, for a rewarded
  // video watched to its end, the rewarded event before it) follows.
  void CloseShown();
  // The rewarded video on show reached its end: the reward is earned.
  void FinishVideo();

 protected:
  struct LoadAnswer {
    bool fill = true;        // false: the load fails with `error`
    std::string error;       // the failure message
    double latency = 0;      // seconds of real time before the answer
  };
  virtual LoadAnswer DecideLoad(const AdUnit& unit) = 0;
  // A full-screen ad has just opened (its opening event is queued).
  virtual void OnShown(AdUnit&) {}
  double now() const { return now_; }

 private:
  friend class InterstitialAd;
  friend class BannerView;
  friend class RewardBasedVideoAd;
  void StartLoad(const std::shared_ptr<AdUnit>& unit);
  void StartShow(const std::shared_ptr<AdUnit>& unit);
  void Post(double at, std::function<void()> f);

  struct Posted {
    double at;
    uint64_t seq;
    std::function<void()> f;
  };
  std::deque<Posted> queue_;
  uint64_t seq_ = 0;
  double now_ = 0;  // real seconds as last seen
  bool initialized_ = false;
  std::shared_ptr<RewardBasedVideoAd> rewarded_;
  std::vector<std::weak_ptr<AdUnit>> units_;
  std::shared_ptr<AdUnit> showing_;
  double shownAt_ = 0;
  bool videoFinished_ = false;
  int shown_[3] = {0, 0, 0};
};

// For tests: no drawing, every outcome scripted. Loads answer at the next
// frame; a scripted failure queue per kind decides them (empty = fill).
// A shown ad closes at the next frame unless `holdShown` is set; a shown
// rewarded video is watched to its end unless `watchVideoToEnd` is false.
class NullAds : public AdsEngine {
 public:
  void ScriptLoad(AdKind kind, bool fill, std::string error = "No fill");
  bool holdShown = false;
  bool watchVideoToEnd = true;
  int loadCount(AdKind kind) const { return loads_[static_cast<int>(kind)]; }

 protected:
  LoadAnswer DecideLoad(const AdUnit& unit) override;
  void OnShown(AdUnit& unit) override;

 private:
  std::deque<LoadAnswer> script_[3];
  int loads_[3] = {0, 0, 0};
};

}  // namespace kv::ads
