// A promotion from the reference service as drawn over the win panel,
// offscreen, by pixels: the won screen's anchor right of the panel shows the
// promoted app's picture. Only the captured frame is drawn.
#include <gtest/gtest.h>

#include "game/race/monitor.h"
#include "game/services/jc_bridge.h"
#include "promotion/promo_fixture.h"
#include "support/captured_frames.h"
#include "support/shots.h"

namespace kvtest {
namespace {

struct WithService {
  ServiceProcess service;
};

class PromoPixels : public WithService, public PromoTest {
 protected:
  PromoPixels() : PromoTest(OffscreenRenderer()) {}
  void SetUp() override {
    if (graphics->renderer().GetBackend() != kv::render::Backend::Gl) GTEST_SKIP() << "no offscreen GL here";
    settings.Set("promotionService", service.root());
    Load("Essential");
    Load("level_1");
  }
  CapturedFrames captured{world, *graphics};
};

TEST_F(PromoPixels, TheWinPanelShowsAPromotionBesideIt) {
  ASSERT_TRUE(RunUntil([&] { return AllReady(); }));
  kelvane::Monitor::gameStatus = kelvane::GameStatus::kWon;
  kelvane::JCBridge::LevelCompleted(true);  // the analytics reporter starts the win promotion
  for (int i = 0; i < 5; ++i) world.Frame(0.1);
  kv::render::Image frame;
  ASSERT_TRUE(captured.Next(frame, 0.1));
  KeepShot(frame, "promo_win.png");
  kelvane::AppPromoCanvas* canvas = kelvane::AppPromoCanvas::instance;
  ASSERT_NE(canvas, nullptr);
  const kv::Vec3 at = canvas->getWinScreenAdTransform()->position();
  kelvane::AppPromoButton* shown = nullptr;
  for (kelvane::AppPromoButton* b : Buttons())
    if (b->transform().parent()->position() == at) shown = b;
  ASSERT_NE(shown, nullptr);
  // The pictures are drawn in few flat colours; the anchor's centre is none
  // of the win panel's greens or the race behind it. Each picture has a
  // colour of its own there: sand, night blue or the flag's white and black,
  // or the trials rider's orange, who bounces across the night's centre as
  // the picture plays on the real clock.
  const kv::Color c = frame.At(static_cast<int>(at.x), frame.height - 1 - static_cast<int>(at.y));
  const bool sand = c.r > 0.7f && c.g > 0.4f && c.b < 0.5f;
  const bool night = c.b > c.r && c.b > c.g && c.r < 0.5f;
  const bool rider = c.r > 0.9f && c.g > 0.25f && c.g < 0.45f && c.b > 0.15f && c.b < 0.35f;
  const bool flag = std::abs(c.r - c.g) < 0.05f && std::abs(c.g - c.b) < 0.05f;
  EXPECT_TRUE(sand || night || rider || flag) << shown->ClickedAppID << ": " << c.r << " " << c.g << " " << c.b;
}

}  // namespace
}  // namespace kvtest
