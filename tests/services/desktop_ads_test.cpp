// The desktop's house ads: load latency, fill failures and the frequency
// cap; the interstitial holding the input until its close button, which
// comes after a delay; the banner clear of the race's buttons; and both as
// drawn over a race, offscreen, by pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/race/button_responder.h"
#include "game/race/monitor.h"
#include "game/services/google_mobile_ads_handler.h"
#include "platform/ads/desktop_ads.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/captured_frames.h"
#include "support/game_harness.h"
#include "support/shots.h"

namespace kvtest {
namespace {

using kv::ads::AdKind;
using kv::ads::DesktopAds;
using kv::ads::DesktopAdsSettings;

// Equal bounds leave one possible latency, 0.5 s, and a zero fillFailure takes chance out of the
// fill. The waits in the tests rest on this: 0.3 s is too early for a load, 0.6 s is late enough.
DesktopAdsSettings Fixed() {
  DesktopAdsSettings s;
  s.minLatency = s.maxLatency = 0.5;
  s.fillFailure = 0;
  return s;
}

// DesktopAds needs the graphics and input that GameTest owns, so it can only be built after the
// base. The base therefore assembles the world with its own ads first, and the constructor body
// swaps the house ads in.
class HouseAds : public GameTest {
 protected:
  explicit HouseAds(std::unique_ptr<kv::render::Renderer> r = nullptr, DesktopAdsSettings s = Fixed())
      : GameTest(std::move(r)), desktop(graphics.get(), &input, s) {
    Reassemble({.input = true, .ads = &desktop});  // the house ads serve instead of the null SDK
    desktop.Initialize("test");
  }
  // Puts the base's own ads back while `desktop` still lives. Members die before the base
  // destructor runs, which would otherwise take apart a world still pointing at a destroyed SDK.
  ~HouseAds() override { Reassemble({}); }
  // Returns an ad whose load has only been requested; the caller has to advance past the latency.
  // The events are hooked up before LoadAd, so no outcome can be missed. `closed` and `failure`
  // are shared by all ads made here.
  std::shared_ptr<kv::ads::InterstitialAd> Loaded() {
    auto ad = desktop.CreateInterstitial("unit");
    ad->events.closed.Add([this] { ++closed; });
    ad->events.failedToLoad.Add([this](const std::string& m) { failure = m; });
    ad->LoadAd({});
    return ad;
  }
  // Press and release each get a frame of their own, so the world sees the button go down and then
  // up.
  void Click(kv::Vec2 at) {
    input.InjectMouse(at, 0, true);
    Frames(1);
    input.InjectMouse(at, 0, false);
    Frames(1);
  }
  // Only meaningful once the close button is offered; until then its rect has no width.
  kv::Vec2 CloseCentre() {
    const kv::render::Rect r = desktop.CloseButtonRect({1280, 720});
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  DesktopAds desktop;
  int closed = 0;
  std::string failure;
};

TEST_F(HouseAds, AnInterstitialHoldsTheInputUntilItsCloseButtonIsTapped) {
  auto ad = Loaded();
  Advance(0.3);
  EXPECT_FALSE(ad->IsLoaded());  // the latency
  // 0.6 s in all, past the fixed 0.5 s.
  Advance(0.3);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  Frames(1);
  EXPECT_TRUE(input.captured());
  EXPECT_EQ(desktop.CloseButtonRect({1280, 720}).w, 0.0f);  // not offered yet
  // A click where the button will be, and a key, reach neither the game nor the close.
  input.InjectMouse({1240, 680}, 0, true);
  input.InjectKey(kv::Key::kSpace, true);
  Frames(1);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetKey(kv::Key::kSpace));
  EXPECT_EQ(input.touchCount(), 0);
  // Both are let go before the close, so the later Click starts from a released button.
  input.InjectMouse({1240, 680}, 0, false);
  input.InjectKey(kv::Key::kSpace, false);
  Frames(1);
  // Long enough for the close button to be offered. Time alone does not dismiss the ad: it is
  // still showing, with no closed event, until the click.
  Advance(3);
  EXPECT_NE(desktop.showing(), nullptr);
  EXPECT_EQ(closed, 0);
  Click(CloseCentre());
  Frames(1);
  EXPECT_EQ(desktop.showing(), nullptr);
  EXPECT_EQ(closed, 1);
  // The release of the input is checked one frame after the close, not together with it.
  Frames(1);
  EXPECT_FALSE(input.captured());
  input.InjectMouse({640, 360}, 0, true);
  Frames(1);
  EXPECT_TRUE(input.GetMouseButton(0));  // the game has its input back
}

// The cap shows up at load time, through failedToLoad, not at Show. The second load comes within
// seconds of the first ad and is refused; the third, over 30 s later, is filled.
TEST_F(HouseAds, TheFrequencyCapRefusesTheNextInterstitialForAWhile) {
  auto first = Loaded();
  Advance(0.6);
  first->Show();
  Advance(3.2);
  Click(CloseCentre());
  Frames(1);
  ASSERT_EQ(closed, 1);
  auto second = Loaded();
  Advance(0.6);
  EXPECT_FALSE(second->IsLoaded());
  EXPECT_EQ(failure, "No fill: frequency cap reached");
  Advance(30);
  auto third = Loaded();
  Advance(0.6);
  EXPECT_TRUE(third->IsLoaded());
}

class UnfilledHouseAds : public HouseAds {
 protected:
  // Static because it is called for the base's constructor argument, before any part of the
  // fixture exists. A fillFailure of 1 makes the load fail, where Fixed's 0 lets it through.
  static DesktopAdsSettings NoFill() {
    DesktopAdsSettings s = Fixed();
    s.fillFailure = 1;
    return s;
  }
  UnfilledHouseAds() : HouseAds(nullptr, NoFill()) {}
};

TEST_F(UnfilledHouseAds, AnUnfilledLoadFailsWithItsMessage) {
  auto ad = Loaded();
  Advance(0.6);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_EQ(failure, "No fill");
}

// Every on-screen button of the race HUD, on screen.
std::vector<std::pair<std::string, kv::render::Rect>> RaceButtons(kv::World& world) {
  std::vector<std::pair<std::string, kv::render::Rect>> out;
  kv::GameObject* hud = world.Find("Overlay/GameplayInterface");
  // An empty list would let a loop over the buttons pass without checking anything, so the caller
  // asserts a minimum count.
  if (!hud) return out;
  for (kv::Transform* t : hud->transform().children()) {
    const std::string& name = t->gameObject().name();
    // The length test comes first because size() - 6 would wrap around for shorter names: "Label"
    // is skipped there, "PauseButton" goes on to the suffix test and is kept.
    if (name.size() < 6 || name.substr(name.size() - 6) != "Button") continue;
    if (auto* r = t->gameObject().GetComponent<kv::RectTransform>()) out.push_back({name, r->ScreenRect()});
  }
  return out;
}

// Strict comparisons: rects that merely share an edge do not overlap. With a spanning 0 to 10 and
// b starting at 10, 10 < 10 is false.
bool Overlap(const kv::render::Rect& a, const kv::render::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Draws nothing but still has a size, so layout can be tested at any screen shape without GL.
std::unique_ptr<kv::render::Renderer> NullRenderer(kv::Vec2 size) {
  kv::render::DeviceSettings s;
  s.backend = kv::render::Backend::Null;
  s.width = static_cast<int>(size.x);
  s.height = static_cast<int>(size.y);
  return kv::render::Renderer::Create(s);
}

// The parameter is the screen size. It sizes the renderer here and is passed to the banner's
// ScreenRect in the test, so buttons and banner are measured on the same screen.
class BannerPlace : public HouseAds, public ::testing::WithParamInterface<kv::Vec2> {
 protected:
  BannerPlace() : HouseAds(NullRenderer(GetParam())) {}
};

TEST_P(BannerPlace, TheBannerCoversNoneOfTheRaceButtons) {
  const kv::Vec2 screen = GetParam();
  Load("Essential");
  Load("level_1");
  Frames(3);
  ASSERT_NE(kelvane::GoogleMobileAdsHandler::instance, nullptr);
  auto banner = kelvane::GoogleMobileAdsHandler::instance->bannerView;
  ASSERT_TRUE(banner);
  kelvane::Monitor::gameStatus = kelvane::GameStatus::kRacing;
  Frames(2);
  const auto buttons = RaceButtons(world);
  ASSERT_GE(buttons.size(), 3u);
  const kv::render::Rect b = banner->ScreenRect(screen);
  for (auto& [name, r] : buttons)
    EXPECT_FALSE(Overlap(b, r)) << name << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h << ", the banner at "
                                << b.x << "," << b.y << " " << b.w << "x" << b.h;
}

INSTANTIATE_TEST_SUITE_P(Screens, BannerPlace,
                         ::testing::Values(kv::Vec2(1280, 720), kv::Vec2(960, 720), kv::Vec2(1024, 768),
                                           kv::Vec2(1680, 720), kv::Vec2(2400, 1080), kv::Vec2(800, 480)),
                         [](const ::testing::TestParamInfo<kv::Vec2>& p) {
                           // Test names may hold only letters, digits and underscores, so the
                           // sizes are cut to integers: 1280 by 720 becomes "1280x720".
                           return std::to_string(static_cast<int>(p.param.x)) + "x" +
                                  std::to_string(static_cast<int>(p.param.y));
                         });

class HouseAdPixels : public HouseAds {
 protected:
  HouseAdPixels() : HouseAds(OffscreenRenderer()) {}
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
    input.SetPlatform(kv::PlatformKind::kAndroid);
    Load("Essential");
    Load("level_1");
    // Ten frames of 0.1 s make one second, twice the fixed latency.
    Frames(10, 0.1);  // the doors open, the banner loads
    kelvane::Monitor::gameStatus = kelvane::GameStatus::kRacing;
    Frames(2, 0.1);
  }
  // Takes y counted up from the bottom, as the screen rects have it, and turns it into an image
  // row counted from the top: in a frame 720 high, y = 5 reads row 714.
  kv::Color At(int x, int y) { return frame.At(x, frame.height - 1 - y); }
  // Runs the next frame, drawn, and keeps it in `frame`.
  void Capture() { ASSERT_TRUE(captured.Next(frame)); }
  // Turns drawing off as soon as the fixture is built, so the scene loads and frames of SetUp run
  // undrawn.
  CapturedFrames captured{world, *graphics};
  kv::render::Image frame;
};

TEST_F(HouseAdPixels, TheBannerUnderTheRaceAndTheInterstitialOverThePause) {
  ASSERT_EQ(kelvane::Monitor::gameStatus, kelvane::GameStatus::kRacing);
  auto banner = kelvane::GoogleMobileAdsHandler::instance->bannerView;
  ASSERT_TRUE(banner && banner->visible());
  Capture();
  KeepShot(frame, "ads_banner.png");
  const kv::render::Rect b = banner->ScreenRect({1280, 720});
  // The banner's accent line along its top edge, orange.
  const kv::Color line = At(static_cast<int>(b.x + b.w / 2), static_cast<int>(b.y + b.h - 2));
  EXPECT_GT(line.r, 0.9f);
  EXPECT_LT(line.b, 0.3f);

  // Pausing is what brings the interstitial up; it is showing as soon as the call returns, so it
  // must have loaded during the frames before.
  ASSERT_TRUE(kelvane::ButtonResponder::PauseRace(world));
  ASSERT_NE(desktop.showing(), nullptr);
  Frames(1);
  Capture();
  // The whole screen is the ad's: no pause panel shows through.
  const kv::Color corner = At(5, 5), middle = At(640, 700);
  EXPECT_LT(std::abs(corner.r - 0.13f), 0.05f);
  EXPECT_LT(std::abs(middle.b - 0.22f), 0.06f);
  EXPECT_EQ(desktop.CloseButtonRect({1280, 720}).w, 0.0f);
  // Steps until the ad has been up for 3.05 s. The limit of 100 steps, 10 s of game time, ends the
  // loop if that never happens, and the assertion on the button's width then decides.
  for (int i = 0; i < 100 && desktop.showingFor() < 3.05; ++i) Frames(1, 0.1);
  Capture();
  KeepShot(frame, "ads_interstitial.png");
  const kv::render::Rect x = desktop.CloseButtonRect({1280, 720});
  ASSERT_GT(x.w, 0.0f);
  const kv::Color cross = At(static_cast<int>(x.x + x.w / 2), static_cast<int>(x.y + x.h / 2));
  // 2.4 of a possible 3 asks for an average of more than 0.8 a channel.
  EXPECT_GT(cross.r + cross.g + cross.b, 2.4f);  // the white X
}

}  // namespace
}  // namespace kvtest
