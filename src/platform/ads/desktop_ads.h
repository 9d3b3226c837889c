// The desktop's ads SDK: house ads drawn over everything else,
// behaving the way a store SDK does on a phone. Loads answer after a
// latency and sometimes fail to fill; an interstitial is not filled again
// within the frequency cap of the last one shown. A full-screen ad holds the
// input while it is up: the interstitial shows its close button after a
// short delay; the rewarded video can be closed at once but earns its reward
// only when it has played to the end. Banners sit at their place and take
// no taps.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/ads/ads.h"

namespace kv {
class Graphics;
namespace render {
class Renderer;
}

namespace ads {

// One ad of the house campaign: what fills a slot when nobody pays.
struct HouseCreative {
  std::string title;
  std::string line;       // the full-screen ad's
  std::string shortLine;  // the banner's
  std::string action;     // the call to action on the button
  Color top, bottom, accent;
};

// The house creatives, shown in turn. The game sets its own before the
// first ad shows (a static registrar does); with none, one plain ad.
void SetHouseCreatives(std::vector<HouseCreative> creatives);
const std::vector<HouseCreative>& HouseCreatives();

struct DesktopAdsSettings {
  double minLatency = 0.4;           // seconds of real time before a load answers, at least
  double maxLatency = 1.6;           // ... and at most
  double fillFailure = 0.12;         // chance a load answers "No fill", 0..1
  double interstitialCap = 30;       // seconds of real time after an interstitial closes before the next fills
  double closeDelay = 3;             // seconds before the interstitial's close button appears
  double videoLength = 6;            // seconds a rewarded video plays
  uint32_t seed = 7;                 // the draws of latency and fill
};

class DesktopAds : public AdsEngine {
 public:
  // Draws through `graphics`' overlay and reads the pointer from `input`
  // (either may be null: nothing drawn, nothing tapped).
  DesktopAds(Graphics* graphics, Input* input, DesktopAdsSettings settings = {});

  void BeginFrame(World& world) override;
  // The close button reads the captured input at the frame start.
  bool RunsAfter(const Subsystem& other) const override;
  // The close button of the full-screen ad on show, in screen pixels; empty while it is not offered.
  render::Rect CloseButtonRect(Vec2 screen) const;

 protected:
  LoadAnswer DecideLoad(const AdUnit& unit) override;
  void OnShown(AdUnit& unit) override;

 private:
  void Draw(render::Renderer& r);
  void DrawFullScreen(render::Renderer& r, Vec2 screen);
  void DrawBanner(render::Renderer& r, const BannerView& b, Vec2 screen);
  bool CloseOffered() const;

  Graphics* graphics_;
  Input* input_;
  DesktopAdsSettings settings_;
  std::mt19937 random_;
  double lastInterstitialClosedAt_ = -1e9;  // real seconds
  bool wasShowing_ = false;
  int creative_ = -1;  // which house ad the full-screen ad on show shows
};

}  // namespace ads
}  // namespace kv
