// The promotion display with the reference service: the main menu's slot
// shows a promotion at its place; each show request shows the next frame in
// turn at once, also behind a paused race (the canvas waits in real time);
// a hide before anything was shown only parks the frames, a hide after one
// was shown switches the canvas off until the next show; back on the menu
// the slot shows nothing of its own. And the GIF player on its own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "game/services/app_promo_helper.h"
#include "game/state/game_state.h"
#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "platform/gif/gif.h"
#include "promotion/promo_fixture.h"

namespace kvtest {
namespace {

using kelvane::AppPromoCanvas;
using kelvane::AppPromoHelper;
using kelvane::AppPromoTransform;

struct WithService {
  ServiceProcess service;
};

class Display : public WithService, public PromoTest {
 protected:
  void SetUp() override { settings.Set("promotionService", service.root()); }
  // The frame now laid out at `place`, or -1.
  int FrameAt(const kv::Vec3& place) {
    for (int i = 0; i < 3; ++i) {
      auto* f = AppPromoTransform::appPromoFramesStatic[static_cast<size_t>(i)];
      if (f && f->transform().position() == place && f->button()->transform().localPosition() == kv::Vec3(0)) return i;
    }
    return -1;
  }
  kv::Vec3 Slot() { return world.Find("Menu/PromoSlot")->transform().position(); }
};

TEST_F(Display, TheSlotThenEachShowRequestTheNextInTurnAlsoBehindAPause) {
  Load("FirstScene");
  Frames(2);
  // A hide before any promotion was shown only parks the frames.
  AppPromoHelper::HidePromoAd();
  EXPECT_TRUE(AppPromoTransform::hideAfterAdReady);
  ASSERT_NE(AppPromoCanvas::instance, nullptr);
  EXPECT_TRUE(AppPromoCanvas::instance->gameObject().activeSelf());
  // The hide stopped the slot's rotation: a fresh menu visit starts one again.
  world.Destroy(&AppPromoCanvas::instance->gameObject());
  Frames(1);
  kelvane::ResetGameState();
  Load("FirstScene");
  ASSERT_TRUE(RunUntil([&] { return AllReady() && FrameAt(Slot()) >= 0; }));
  const int first = FrameAt(Slot());
  EXPECT_EQ(first, AppPromoTransform::ShowAdNumber);

  world.time().timeScale = 0.001;  // a paused race
  kelvane::MonitorState::gameStatus = kelvane::GameStatus::kRacing;
  AppPromoHelper().OnPauseButtonClicked();
  Frames(1);
  AppPromoCanvas* canvas = AppPromoCanvas::instance;
  EXPECT_EQ(FrameAt(canvas->getPauseScreenAdTransform()->position()), (first + 1) % 3);
  EXPECT_EQ(FrameAt(Slot()), -1);  // the slot's frame moved away

  // After a promotion was shown, a hide switches the canvas off; the next show on again.
  AppPromoHelper::HidePromoAd();
  Frames(1);
  EXPECT_FALSE(canvas->gameObject().activeSelf());
  AppPromoHelper::ShowWinPromoAd();
  Frames(1);
  EXPECT_TRUE(canvas->gameObject().activeSelf());
  EXPECT_EQ(FrameAt(canvas->getWinScreenAdTransform()->position()), (first + 2) % 3);

  // Back on the menu the slot stays empty: only the entry points show promotions now.
  world.time().timeScale = 1;
  Load("FirstScene");
  Advance(8);
  EXPECT_EQ(FrameAt(Slot()), -1);
}

TEST(GifPlayer, DecodesOffTheGameThreadAndAnimatesOnRealTime) {
  kv::World world;
  std::ifstream in(std::string(KELVANE_ASSET_DIR) + "/promo/trials.gif", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto* player = world.CreateObject("Picture")->AddComponent<kv::GifPlayer>();
  player->InitFromBytes(bytes.str());
  int readyCalls = 0;
  player->OnReady([&] { ++readyCalls; });
  for (int i = 0; i < 200 && !player->ready(); ++i) {
    world.Frame(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(player->ready());
  EXPECT_EQ(readyCalls, 1);
  EXPECT_EQ(player->frameCount(), 4);
  // Behind a paused game the frames still change: 0.18 s a frame of real time.
  world.time().timeScale = 0.001;
  std::set<int> seen;
  for (int i = 0; i < 80; ++i) {
    world.Frame(0.01);
    seen.insert(player->frameIndex());
  }
  EXPECT_EQ(seen.size(), 4u);

  // Refused before decoding: a picture whose frames would not fit in memory, and a cut file.
  std::string huge = bytes.str();
  huge[6] = huge[7] = huge[8] = huge[9] = static_cast<char>(0xff);  // 65535 x 65535
  EXPECT_FALSE(kv::gif::Decode(huge));
  EXPECT_FALSE(kv::gif::Decode(bytes.str().substr(0, bytes.str().size() / 2)));
}

}  // namespace
}  // namespace kvtest
