// The promotion client against the reference service on loopback: the whole
// chain of each of the canvas's three buttons, the display showing the next
// promotion at an anchor with its impression counted, and a tap that is
// reported once, opens the store page and is locked until its report ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "game/promotion/promo_protocol.h"
#include "game/services/app_promo_helper.h"
#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"
#include "promotion/promo_fixture.h"

namespace kvtest {
namespace {

using kelvane::AppPromoButton;
using kelvane::AppPromoCanvas;

// The service outlives the client's connections (it is destroyed last).
struct WithService {
  ServiceProcess service;
};

class ServiceChain : public WithService, public PromoTest {
 protected:
  void SetUp() override {
    settings.Set("promotionService", service.root());
    Load("Essential");
  }
  int Count(const char* kind) {
    const auto j = nlohmann::json::parse(service.Stats(), nullptr, false);
    return j.is_object() && j.contains(kind) ? j[kind]["total"].get<int>() : 0;
  }
};

TEST_F(ServiceChain, EveryButtonRunsTheWholeChainAndPromotesADifferentApp) {
  ASSERT_TRUE(RunUntil([&] { return AllReady(); })) << "the three promotions did not become ready";
  std::set<std::string> promoted;
  const std::string device = world.store().GetString(AppPromoButton::kDeviceIdKey, "");
  EXPECT_EQ(device.size(), 32u);
  for (AppPromoButton* b : Buttons()) {
    SCOPED_TRACE(b->adNumber);
    EXPECT_TRUE(b->isAdEnabled);
    EXPECT_EQ(b->AppID, "com_DOT_kelvane_DOT_racing");
    EXPECT_EQ(b->DeviceID_withouchSpecialChars, device);
    EXPECT_EQ(b->resultString, "https://play.google.com/store/apps/details?id=" +
                                   kelvane::promo::DecodeAppId(b->ClickedAppID));
    EXPECT_EQ(b->isPortrait, b->ClickedAppID == "com_DOT_kelvane_DOT_trials");
    EXPECT_EQ(b->portraitButton->activeSelf(), b->isPortrait);
    EXPECT_EQ(b->LandScapeButton->activeSelf(), !b->isPortrait);
    EXPECT_EQ(b->RimagePortrait->gameObject().activeSelf(), b->isPortrait);  // only the layout's picture
    EXPECT_EQ(b->RimageLandScape->gameObject().activeSelf(), !b->isPortrait);
    EXPECT_NE(b->imageURL.find("/prod_Android/pictures/"), std::string::npos);
    promoted.insert(b->ClickedAppID);
  }
  EXPECT_EQ(promoted.size(), 3u);  // three entries: each button drew another
  EXPECT_EQ(AppPromoButton::splittedAppIDsArray.size(), 1u);  // the last one stays
  EXPECT_EQ(world.store().GetInt("IsDeviceRegisteredcom_DOT_kelvane_DOT_racing", 0), 1);
  EXPECT_EQ(Count("registrations"), 3);
}

TEST_F(ServiceChain, AShownPromotionIsCountedAndATapIsReportedOnceAndOpensTheStore) {
  ASSERT_TRUE(RunUntil([&] { return AllReady(); }));
  kelvane::MonitorState::gameStatus = kelvane::GameStatus::kRacing;
  AppPromoButton* shown = nullptr;
  AppPromoCanvas* canvas = AppPromoCanvas::instance;
  ASSERT_NE(canvas, nullptr);
  kelvane::AppPromoHelper().OnPauseButtonClicked();
  world.Frame(1.0 / 60);
  for (AppPromoButton* b : Buttons())
    if (b->transform().parent()->position() == canvas->getPauseScreenAdTransform()->position()) shown = b;
  ASSERT_NE(shown, nullptr) << "no frame at the pause anchor";
  ASSERT_TRUE(RunUntil([&] { return Count("impressions") == 1; }, 15));

  shown->OpenURL();
  shown->OpenURL();  // locked: the click report is under way
  EXPECT_TRUE(shown->didOpenURL);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], shown->resultString);
  ASSERT_TRUE(RunUntil([&] { return !shown->didOpenURL; }, 15));
  EXPECT_EQ(Count("clicks"), 1);
  ASSERT_TRUE(RunUntil([&] { return Count("installs") == 1; }, 15));
  shown->OpenURL();  // released again
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace kvtest
