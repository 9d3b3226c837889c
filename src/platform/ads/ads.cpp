/*
 * Carries ad units through loading, showing and closing, and reports the steps to the game through
 * a timed queue. A handle checks its own state and passes itself to the engine, which changes the
 * state and posts events that BeginFrame() raises. A derived engine decides the outcome of a load
 * in DecideLoad() and may act in OnShown(). Interstitials and banners are held weakly, so the game
 * must keep its handles, though an ad on show is held until it closes.
 */
#include "platform/ads/ads.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kv::ads {

const char* AdPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::kTop: return "top";
    case AdPosition::kBottom: return "bottom";
    case AdPosition::kTopLeft: return "top left";
    case AdPosition::kTopRight: return "top right";
    case AdPosition::kBottomLeft: return "bottom left";
    case AdPosition::kBottomRight: return "bottom right";
  }
  return "?";
}

AdUnit::AdUnit(AdsEngine& engine, AdKind kind, std::string unitId)
    : engine_(engine), kind_(kind), unitId_(std::move(unitId)) {}

// ---- handles ----

void InterstitialAd::LoadAd(const AdRequest&) {
  // A load begun while the ad is on show would overwrite kShowing, so it is ignored. Loading again
  // while loading or loaded is allowed and starts over.
  if (state_ == State::kDestroyed || state_ == State::kShowing) return;
  engine_.StartLoad(shared_from_this());
}

void InterstitialAd::Show() {
  if (state_ != State::kLoaded) {
    Log("ads: interstitial " + unitId_ + " is not ready to show");
    return;
  }
  engine_.StartShow(shared_from_this());
}

void InterstitialAd::Destroy() {
  state_ = State::kDestroyed;
  ++loadToken_;
}

BannerView::BannerView(AdsEngine& engine, std::string unitId, AdSize size, AdPosition position)
    : AdUnit(engine, AdKind::kBanner, std::move(unitId)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest&) {
  if (state_ == State::kDestroyed) return;
  engine_.StartLoad(shared_from_this());
}

void BannerView::Destroy() {
  state_ = State::kDestroyed;
  ++loadToken_;
}

render::Rect BannerView::ScreenRect(Vec2 screen) const {
  // Density-independent units: a 480-unit-high screen is one pixel a unit.
  const float dp = std::max(1.0f, screen.y / 480.0f);
  // The standard creative is 320 x 50; the smart size takes the wider 468 x
  // 60 creative where the screen has room for it.
  float w = 320, h = 50;
  // At 1920 x 1080 a unit is 2.25 pixels and the width 853 units, so the small creative is used,
  // at 720 x 112.5 pixels. At 2560 x 1080 the width is about 1138 units and the wide one fits.
  if (size_ == AdSize::kSmartBanner && screen.x / dp >= 1024) w = 468, h = 60;
  w *= dp;
  h *= dp;
  const bool top = position_ == AdPosition::kTop || position_ == AdPosition::kTopLeft ||
                   position_ == AdPosition::kTopRight;
  float x = (screen.x - w) * 0.5f;
  if (position_ == AdPosition::kTopLeft || position_ == AdPosition::kBottomLeft) x = 0;
  if (position_ == AdPosition::kTopRight || position_ == AdPosition::kBottomRight) x = screen.x - w;
  return {x, top ? screen.y - h : 0.0f, w, h};
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& adUnitId) {
  if (state_ == State::kShowing) return;
  unitId_ = adUnitId;
  engine_.StartLoad(shared_from_this());
}

void RewardBasedVideoAd::Show() {
  if (state_ != State::kLoaded) {
    Log("ads: rewarded video is not ready to show");
    return;
  }
  engine_.StartShow(shared_from_this());
}

std::string RewardBasedVideoAd::ToString() const { return "RewardBasedVideoAd(" + unitId_ + ")"; }

// ---- engine ----

AdsEngine::AdsEngine() : rewarded_(std::make_shared<RewardBasedVideoAd>(*this, AdKind::kRewardedVideo, "")) {}
AdsEngine::~AdsEngine() = default;

void AdsEngine::Initialize(const std::string& appId) {
  initialized_ = true;
  Log("ads: initialised for " + appId);
}

std::shared_ptr<InterstitialAd> AdsEngine::CreateInterstitial(const std::string& adUnitId) {
  auto ad = std::make_shared<InterstitialAd>(*this, AdKind::kInterstitial, adUnitId);
  units_.push_back(ad);
  return ad;
}

std::shared_ptr<BannerView> AdsEngine::CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
  auto b = std::make_shared<BannerView>(*this, adUnitId, size, position);
  units_.push_back(b);
  return b;
}

std::vector<std::shared_ptr<BannerView>> AdsEngine::banners() const {
  std::vector<std::shared_ptr<BannerView>> out;
  for (auto& w : units_)
    if (auto u = w.lock(); u && u->kind() == AdKind::kBanner && u->state() != AdUnit::State::kDestroyed)
      out.push_back(std::static_pointer_cast<BannerView>(u));
  return out;
}

int AdsEngine::shownCount(AdKind kind) const { return shown_[static_cast<int>(kind)]; }

// Keeps the queue sorted by due time, then by posting order. Events posted for the same moment
// arrive as posted, which puts a video's reward before its closed event.
void AdsEngine::Post(double at, std::function<void()> f) {
  Posted p{at, seq_++, std::move(f)};
  auto it = std::upper_bound(queue_.begin(), queue_.end(), p,
                             [](const Posted& a, const Posted& b) { return a.at < b.at || (a.at == b.at && a.seq < b.seq); });
  queue_.insert(it, std::move(p));
}

void AdsEngine::StartLoad(const std::shared_ptr<AdUnit>& unit) {
  if (!initialized_) Log("ads: load before the SDK was initialised");
  // A second load takes the next token: if the first holds 1 and the second 2, the first answer
  // finds 2 and drops out. Destroying a unit advances the token too.
  const uint64_t token = ++unit->loadToken_;
  unit->state_ = AdUnit::State::kLoading;
  const LoadAnswer answer = DecideLoad(*unit);
  std::weak_ptr<AdUnit> weak = unit;
  Post(now_ + answer.latency, [weak, token, answer] {
    auto u = weak.lock();
    if (!u || u->loadToken_ != token || u->state_ != AdUnit::State::kLoading) return;  // replaced or destroyed
    if (answer.fill) {
      u->state_ = AdUnit::State::kLoaded;
      u->events.loaded.Raise();
    } else {
      u->state_ = AdUnit::State::kIdle;
      u->events.failedToLoad.Raise(answer.error);
    }
  });
}

void AdsEngine::StartShow(const std::shared_ptr<AdUnit>& unit) {
  // Refused before anything changes, so the second ad stays loaded and can be shown later.
  if (showing_) {
    Log("ads: a full-screen ad is already on show");
    return;
  }
  unit->state_ = AdUnit::State::kShowing;
  showing_ = unit;
  shownAt_ = now_;
  videoFinished_ = false;
  ++shown_[static_cast<int>(unit->kind())];
  std::weak_ptr<AdUnit> weak = unit;
  Post(now_, [weak] {
    if (auto u = weak.lock(); u && u->state_ != AdUnit::State::kDestroyed) u->events.opening.Raise();
  });
  if (unit->kind() == AdKind::kRewardedVideo)
    Post(now_, [this] { rewarded_->started.Raise(); });
  // Must come last: NullAds may close the ad inside this call, so showing_ must be set and the
  // opening event queued before it.
  OnShown(*unit);
}

void AdsEngine::FinishVideo() {
  if (!showing_ || showing_->kind() != AdKind::kRewardedVideo || videoFinished_) return;
  videoFinished_ = true;
  Post(now_, [this] { rewarded_->rewarded.Raise(Reward{"coins", 1}); });
}

void AdsEngine::CloseShown() {
  if (!showing_) return;
  // showing_ is emptied now, not when the closed event arrives, so another ad may open in between.
  // If nothing else holds this ad, it dies when the function returns and its closed event is
  // dropped.
  std::shared_ptr<AdUnit> u = std::move(showing_);
  showing_.reset();
  // A shown ad is spent: it must be loaded again before it can show.
  if (u->state_ == AdUnit::State::kShowing) u->state_ = AdUnit::State::kIdle;
  std::weak_ptr<AdUnit> weak = u;
  Post(now_, [weak] {
    if (auto a = weak.lock(); a && a->state_ != AdUnit::State::kDestroyed) a->events.closed.Raise();
  });
}

void AdsEngine::BeginFrame(World& world) {
  now_ = world.time().realtimeSinceStartup;
  // Only what is due now; what a callback posts waits for a later frame.
  std::vector<std::function<void()>> due;
  // Gathering first and calling afterwards keeps a callback that loads again without latency from
  // being answered in the same frame; a game that retries on each failure could otherwise keep the
  // loop going forever. The small margin absorbs rounding in the times.
  while (!queue_.empty() && queue_.front().at <= now_ + 1e-9) {
    due.push_back(std::move(queue_.front().f));
    queue_.pop_front();
  }
  for (auto& f : due) f();
  std::erase_if(units_, [](const std::weak_ptr<AdUnit>& w) { return w.expired(); });
}

// ---- null engine ----

void NullAds::ScriptLoad(AdKind kind, bool fill, std::string error) {
  script_[static_cast<int>(kind)].push_back(LoadAnswer{fill, std::move(error), 0});
}

// Scripted answers are used up in order, one a load; with none left, the default answer fills
// without latency.
AdsEngine::LoadAnswer NullAds::DecideLoad(const AdUnit& unit) {
  const int k = static_cast<int>(unit.kind());
  ++loads_[k];
  if (script_[k].empty()) return {};
  LoadAnswer a = script_[k].front();
  script_[k].pop_front();
  return a;
}

void NullAds::OnShown(AdUnit& unit) {
  // The video has to finish before the close, because FinishVideo() does nothing once showing_ is
  // empty.
  if (unit.kind() == AdKind::kRewardedVideo && watchVideoToEnd) FinishVideo();
  if (!holdShown) CloseShown();
}

}  // namespace kv::ads
