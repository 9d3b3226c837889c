/*
 * Simulates store ads on the desktop. DecideLoad draws a load's latency and outcome from a seeded
 * generator; once an ad goes up, OnShown picks the creative and captures the input, and BeginFrame
 * then reads captured taps and back presses, closes the ad and releases the input. Draw runs apart
 * from that, as a graphics overlay, and only reads the state. Drawing and hit testing both ask
 * CloseButtonRect, so a change there moves the button and its tappable area together. Rects start
 * at the bottom left, with y growing upwards.
 */
#include "platform/ads/desktop_ads.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"

namespace kv::ads {
namespace {

// Built on the first call, so a static registrar in another source file can fill the list without
// depending on initialisation order.
std::vector<HouseCreative>& Creatives() {
  static std::vector<HouseCreative> creatives;
  return creatives;
}

const HouseCreative kPlainCreative{"HOUSE AD", "Your ad could be here", "Your ad here", "LEARN MORE",
                                   {0.10f, 0.10f, 0.14f, 1}, {0.22f, 0.22f, 0.28f, 1}, {0.90f, 0.90f, 0.92f, 1}};

// The index wraps: with 3 creatives, 7 gives the second one. The reference may point into the
// shared list, so don't keep it across SetHouseCreatives.
const HouseCreative& CreativeAt(size_t i) {
  const auto& all = Creatives();
  return all.empty() ? kPlainCreative : all[i % all.size()];
}

bool Inside(const render::Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

render::TextStyle Style(float size, bool bold, Color c, render::HAlign h = render::HAlign::Center) {
  render::TextStyle s;
  s.size = size;
  s.bold = bold;
  s.color = c;
  s.hAlign = h;
  s.vAlign = render::VAlign::Middle;
  s.shadow = {0, 0, 0, 0.45f};
  return s;
}

}  // namespace

void SetHouseCreatives(std::vector<HouseCreative> creatives) { Creatives() = std::move(creatives); }
const std::vector<HouseCreative>& HouseCreatives() { return Creatives(); }

DesktopAds::DesktopAds(Graphics* graphics, Input* input, DesktopAdsSettings settings)
    : graphics_(graphics), input_(input), settings_(settings), random_(settings.seed) {
  // The overlay captures this object's bare pointer, so the object must outlive the last frame
  // that graphics draws with it.
  if (graphics_) graphics_->AddOverlay([this](render::Renderer& r) { Draw(r); });
}

AdsEngine::LoadAnswer DesktopAds::DecideLoad(const AdUnit& unit) {
  // The distribution needs its lower bound not to exceed the upper, so a maxLatency below
  // minLatency is raised to it.
  std::uniform_real_distribution<double> latency(settings_.minLatency, std::max(settings_.minLatency, settings_.maxLatency));
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  LoadAnswer a;
  a.latency = latency(random_);
  // The cap is measured at the moment the load would answer, not when it is asked for. With a 30 s
  // cap and a close at 100, a load asked for at 129 with a latency of 1.2 answers at 130.2 and
  // passes. A capped load skips the fill draw below, which shifts the later random draws.
  if (unit.kind() == AdKind::kInterstitial && now() + a.latency - lastInterstitialClosedAt_ < settings_.interstitialCap) {
    a.fill = false;
    a.error = "No fill: frequency cap reached";
  } else if (chance(random_) < settings_.fillFailure) {
    a.fill = false;
    a.error = "No fill";
  }
  return a;
}

void DesktopAds::OnShown(AdUnit&) {
  // Starting from -1, the first ad shows creative 0, then 1, 2 and back to 0 with three set. The
  // minimum of 1 avoids a modulo by zero when the list is empty.
  creative_ = int(size_t(creative_ + 1) % std::max<size_t>(1, Creatives().size()));
  if (input_) input_->SetCaptured(true);
  wasShowing_ = true;
}

bool DesktopAds::CloseOffered() const {
  if (!showing()) return false;
  if (showing()->kind() == AdKind::kRewardedVideo) return true;
  return showingFor() >= settings_.closeDelay;
}

// On a 1280x720 screen the side is 54 and the corner lands at (1208, 648), the top right. The 44
// pixel floor takes over on screens under about 587 pixels high.
render::Rect DesktopAds::CloseButtonRect(Vec2 screen) const {
  if (!CloseOffered()) return {};
  const float s = std::max(44.0f, screen.y * 0.075f);
  return {screen.x - s - 18, screen.y - s - 18, s, s};
}

// Input has to run first, or BeginFrame would judge the previous frame's taps.
bool DesktopAds::RunsAfter(const Subsystem& other) const { return dynamic_cast<const Input*>(&other) != nullptr; }

void DesktopAds::BeginFrame(World& world) {
  AdsEngine::BeginFrame(world);
  const AdUnit* on = showing();
  if (on && on->kind() == AdKind::kRewardedVideo && showingFor() >= settings_.videoLength) FinishVideo();
  if (on && input_ && input_->captured()) {
    const CapturedInput& in = input_->capturedInput();
    const Vec2 screen = graphics_ ? Vec2(graphics_->screenSize().width, graphics_->screenSize().height) : Vec2(1280, 720);
    const render::Rect close = CloseButtonRect(screen);
    // The width test matters because Inside counts the edges: an empty rect at the origin would
    // still contain a tap at (0, 0). While no button is offered, a tap elsewhere falls through to
    // the branch below and counts as a tap on the ad.
    if ((in.released && close.w > 0 && Inside(close, in.pointer)) || (in.back && CloseOffered())) {
      // Stamped before CloseShown, so a load decided during that call already counts against the
      // cap.
      if (on->kind() == AdKind::kInterstitial) lastInterstitialClosedAt_ = now();
      CloseShown();
    } else if (in.released && !Inside(close, in.pointer)) {
      // A tap on the ad itself: a phone would open the advertised page.
      Log("ads: house ad tapped");
      const_cast<AdUnit*>(on)->events.leftApplication.Raise();
    }
  }
  // Checks the state rather than the close above, so input is also released when an ad ends some
  // other way. If another ad is already up by now, the capture stays.
  if (!showing() && wasShowing_) {
    wasShowing_ = false;
    if (input_) input_->SetCaptured(false);
  }
}

void DesktopAds::Draw(render::Renderer& r) {
  const render::Size size = r.RenderSize();
  const Vec2 screen(static_cast<float>(size.width), static_cast<float>(size.height));
  // Banners go first so that a full-screen ad covers them.
  for (const auto& b : banners())
    if (b->visible()) DrawBanner(r, *b, screen);
  if (showing()) DrawFullScreen(r, screen);
}

void DesktopAds::DrawBanner(render::Renderer& r, const BannerView& b, Vec2 screen) {
  const render::Rect rc = b.ScreenRect(screen);
  // Banners stay on the first creative; the rotation in creative_ belongs to full-screen ads.
  const HouseCreative& c = CreativeAt(0);
  r.DrawRect(rc, c.top);
  // Painted over the lower half of the full rect above, which leaves the top colour showing in the
  // upper half.
  r.DrawRect({rc.x, rc.y, rc.w, rc.h * 0.5f}, c.bottom);
  r.DrawRect({rc.x, rc.y + rc.h - 3, rc.w, 3}, c.accent);
  const float badge = rc.h * 0.32f;
  r.DrawRect({rc.x + 6, rc.y + rc.h - badge - 6, badge * 1.3f, badge}, {1.0f, 0.80f, 0.18f, 1});
  r.DrawText("Ad", {rc.x + 6, rc.y + rc.h - badge - 6, badge * 1.3f, badge}, Style(badge * 0.7f, true, {0.1f, 0.1f, 0.1f, 1}));
  const float left = rc.x + badge * 1.3f + 16;
  r.DrawText(c.title, {left, rc.y + rc.h * 0.45f, rc.w * 0.6f, rc.h * 0.5f},
             Style(rc.h * 0.34f, true, {1, 1, 1, 1}, render::HAlign::Left));
  r.DrawText(c.shortLine, {left, rc.y + rc.h * 0.06f, rc.w * 0.6f, rc.h * 0.4f},
             Style(rc.h * 0.22f, false, {1, 1, 1, 0.9f}, render::HAlign::Left));
  render::PanelStyle cta;
  cta.fill = c.accent;
  cta.border = {1, 1, 1, 0.9f};
  cta.radius = rc.h * 0.2f;
  cta.shadowSize = 0;
  const render::Rect button{rc.x + rc.w * 0.80f, rc.y + rc.h * 0.22f, rc.w * 0.17f, rc.h * 0.56f};
  r.DrawPanel(button, cta);
  r.DrawText(c.action, button, Style(rc.h * 0.2f, true, {1, 1, 1, 1}));
}

void DesktopAds::DrawFullScreen(render::Renderer& r, Vec2 screen) {
  const bool video = showing()->kind() == AdKind::kRewardedVideo;
  const HouseCreative& c = CreativeAt(size_t(creative_));
  // Backdrop in bands, darker at the top.
  const int bands = 12;
  for (int i = 0; i < bands; ++i) {
    // Runs from 0 at the bottom band to exactly 1 at the top one, hence the division by bands - 1.
    const float t = static_cast<float>(i) / (bands - 1);
    const Color col{c.bottom.r + (c.top.r - c.bottom.r) * t, c.bottom.g + (c.top.g - c.bottom.g) * t,
                    c.bottom.b + (c.top.b - c.bottom.b) * t, 1};
    // The extra pixel of height overlaps the next band, so rounding leaves no gaps between them.
    r.DrawRect({0, screen.y * i / bands, screen.x, screen.y / bands + 1}, col);
  }
  // Speed stripes behind the title.
  for (int i = 0; i < 4; ++i) {
    const float y = screen.y * (0.04f + 0.035f * i);
    r.DrawRect({0, y, screen.x * (0.30f - 0.06f * i), screen.y * 0.012f}, {c.accent.r, c.accent.g, c.accent.b, 0.6f});
    r.DrawRect({screen.x * (0.70f + 0.06f * i), y, screen.x, screen.y * 0.012f},
               {c.accent.r, c.accent.g, c.accent.b, 0.6f});
  }
  // Sizes below are laid out for a 720 pixel high screen and scaled by height: 1080 gives 1.5.
  const float u = screen.y / 720.0f;
  r.DrawText(c.title, {0, screen.y * 0.55f, screen.x, screen.y * 0.2f}, Style(110 * u, true, {1, 1, 1, 1}));
  r.DrawText(c.line, {0, screen.y * 0.42f, screen.x, screen.y * 0.1f}, Style(38 * u, false, {1, 1, 1, 0.92f}));
  render::PanelStyle cta;
  cta.fill = c.accent;
  cta.border = {1, 1, 1, 0.95f};
  cta.borderWidth = 3;
  cta.radius = 30 * u;
  const render::Rect button{screen.x * 0.5f - 170 * u, screen.y * 0.2f, 340 * u, 84 * u};
  r.DrawPanel(button, cta);
  r.DrawText(c.action, button, Style(36 * u, true, {1, 1, 1, 1}));
  // The "Ad" badge, as every store SDK marks its ads.
  r.DrawRect({18 * u, screen.y - 52 * u, 64 * u, 34 * u}, {1.0f, 0.80f, 0.18f, 1});
  r.DrawText(video ? "Video" : "Ad", {18 * u, screen.y - 52 * u, 64 * u, 34 * u},
             Style(20 * u, true, {0.1f, 0.1f, 0.1f, 1}));
  const double up = showingFor();
  if (video) {
    const float done = static_cast<float>(std::clamp(up / settings_.videoLength, 0.0, 1.0));
    r.DrawRect({0, 0, screen.x, 10 * u}, {0, 0, 0, 0.5f});
    r.DrawRect({0, 0, screen.x * done, 10 * u}, c.accent);
    // Rounded up, so 2.3 s into a 6 s video reads "Reward in 4 s".
    const int left = static_cast<int>(std::ceil(settings_.videoLength - up));
    r.DrawText(done >= 1 ? "Reward earned" : "Reward in " + std::to_string(std::max(left, 0)) + " s",
               {screen.x - 420 * u, 22 * u, 400 * u, 40 * u}, Style(26 * u, true, {1, 1, 1, 1}, render::HAlign::Right));
  }
  const render::Rect close = CloseButtonRect(screen);
  if (close.w > 0) {
    render::PanelStyle x;
    x.fill = {0, 0, 0, 0.55f};
    x.border = {1, 1, 1, 0.9f};
    x.borderWidth = 2;
    x.radius = close.w * 0.5f;
    x.shadowSize = 0;
    r.DrawPanel(close, x);
    r.DrawText("X", close, Style(close.h * 0.55f, true, {1, 1, 1, 1}));
  } else {
    // Only an interstitial gets here, since a rewarded video offers its button at once. The count
    // is held at 1 or more, so it never reads "Close in 0".
    const int left = static_cast<int>(std::ceil(settings_.closeDelay - up));
    r.DrawText("Close in " + std::to_string(std::max(left, 1)), {screen.x - 260 * u, screen.y - 60 * u, 240 * u, 40 * u},
               Style(24 * u, true, {1, 1, 1, 0.85f}, render::HAlign::Right));
  }
}

}  // namespace kv::ads
