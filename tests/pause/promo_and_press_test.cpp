// The promotion entry points with and without a promotion display, and the
// press scaling of the mouse-only buttons.
#include <gtest/gtest.h>

#include "game/race/ak_button_responder.h"
#include "game/services/app_promo_helper.h"
#include "game/state/monitor_state.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "pause/promo_double.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::AppPromoHelper;
namespace GameStatus = kelvane::GameStatus;
namespace AlertStatus = kelvane::AlertStatus;

// Each row pairs a static entry point with the exact text it must leave in the log. The texts are
// compared whole, so the trailing space and the order count: HidePromoAd has to hide the slot
// before the canvas.
struct EntryPoint {
  void (*call)();
  const char* withCanvas;  // what the display is asked for
} const kEntryPoints[] = {
    {&AppPromoHelper::HidePromoAd, "hide:slot hide:canvas "},
    {&AppPromoHelper::ShowMainPromoAd, "show:main "},
    {&AppPromoHelper::ShowPausePromoAd, "show:pause "},
    {&AppPromoHelper::ShowWinPromoAd, "show:win "},
    {&AppPromoHelper::ShowGameOverPromoAd, "show:lost "},
};

// Block scope decides what is registered, because the fakes set their instance pointer when
// constructed and clear it when destroyed. The calls run with a slot only, with neither, with
// both, and last with the canvas only.
TEST(PromoEntryPoints, AskTheDisplayOnlyWhenACanvasExists) {
  PromoLog log;
  {
    FakePromoSlot slot(log);  // a menu slot alone is no display
    for (const EntryPoint& e : kEntryPoints) e.call();
    EXPECT_EQ(log.calls, "");
  }
  for (const EntryPoint& e : kEntryPoints) e.call();  // nothing at all: no fault
  // Declared outside the next block so that it outlives the slot there and is still registered for
  // the final hide.
  FakePromoCanvas canvas(log);
  {
    FakePromoSlot slot(log);
    for (const EntryPoint& e : kEntryPoints) {
      log.calls.clear();
      e.call();
      EXPECT_EQ(log.calls, e.withCanvas);
    }
  }
  log.calls.clear();
  AppPromoHelper::HidePromoAd();  // no slot in this scene: the canvas still hides
  EXPECT_EQ(log.calls, "hide:canvas ");
}

// The handlers are ordinary members, so they are called through member pointers on a helper. With
// no slot registered, the hide handler logs the canvas alone.
TEST(PromoEntryPoints, ButtonActionsAndThePauseOnlyWhileRacing) {
  PromoLog log;
  FakePromoCanvas canvas(log);
  AppPromoHelper helper;
  struct Action {
    void (AppPromoHelper::*act)();
    const char* expect;
  } actions[] = {{&AppPromoHelper::OnHideButtonClicked, "hide:canvas "},
                 {&AppPromoHelper::OnShowMainButtonClicked, "show:main "},
                 {&AppPromoHelper::OnShowWinButtonClicked, "show:win "},
                 {&AppPromoHelper::OnShowGameOverButtonClicked, "show:lost "}};
  for (const Action& a : actions) {
    log.calls.clear();
    (helper.*a.act)();
    EXPECT_EQ(log.calls, a.expect);
  }
  for (int s : {GameStatus::kIdle, GameStatus::kRaceLoaded, GameStatus::kCountdown, GameStatus::kRacing,
                GameStatus::kPaused, GameStatus::kWon, GameStatus::kWonResultsShown, GameStatus::kLost,
                GameStatus::kLostResultsShown, GameStatus::kDoorsClosed}) {
    kelvane::MonitorState::gameStatus = s;
    log.calls.clear();
    helper.OnPauseButtonClicked();
    EXPECT_EQ(log.calls, s == GameStatus::kRacing ? "show:pause " : "") << s;
  }
  // The status is static and outlives the test, so the last value of the loop, kDoorsClosed, must
  // not stay behind.
  kelvane::MonitorState::gameStatus = 0;
}

class PressScaling : public GameTest {
 protected:
  PressScaling() : GameTest(nullptr, {.input = true}) {}
  // Builds a canvas with one 100 x 100 button, which stays inactive until its fields are set. The
  // rest scale is 2, not 1, so that a factor applied to it differs from a scale set outright:
  // zoomIn must give 2 x 1.2 = 2.4, not 1.2.
  kelvane::AkButtonResponder* Make(kelvane::AkButtonListener::ZoomType zoom) {
    kv::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<kv::RectTransform>();
    canvas->AddComponent<kv::Canvas>();
    kv::GameObject* o = world.CreateObject("Button", &canvas->transform());
    o->SetActive(false);
    o->AddComponent<kv::RectTransform>()->sizeDelta = {100, 100};
    o->transform().SetLocalScale(kv::Vec3(2));
    auto* b = o->AddComponent<kelvane::AkButtonResponder>();
    b->zoomType = zoom;
    b->scaleOnHold = false;  // the base's own hold shrink would replace the press scaling
    o->SetActive(true);
    Frames(1);
    return b;
  }
  // The pointer stays at one point, which the button from Make must cover. The frame run here lets
  // the game take up the injected input before the caller checks anything.
  void Mouse(int down) {  // 1 press, 0 release, -1 hold still
    input.InjectMouse({640, 360}, down < 0 ? -1 : 0, down == 1);
    Frames(1);
  }
  float Scale(kelvane::AkButtonResponder* b) { return b->transform().localScale().x; }
};

TEST_F(PressScaling, GrowsOrShrinksWhilePressedUnlessTheLockedAlertIsUp) {
  using Z = kelvane::AkButtonListener::ZoomType;
  // zoomOut gives 2 x 0.9 = 1.8. Both states of the second alert, asked for and up, keep the scale
  // at 2, while the first alert leaves the scaling working.
  struct Case {
    Z zoom;
    int alert;
    float pressed;  // scale 0.2 s into the press (rest scale 2)
  } cases[] = {
      {Z::zoomIn, AlertStatus::kNone, 2.4f},      {Z::zoomOut, AlertStatus::kNone, 1.8f},
      {Z::none, AlertStatus::kNone, 2.0f},        {Z::zoomIn, AlertStatus::kShowSecond, 2.0f},
      {Z::zoomOut, AlertStatus::kSecondUp, 2.0f}, {Z::zoomIn, AlertStatus::kFirstUp, 2.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.zoom) << " alert " << c.alert);
    auto* b = Make(c.zoom);
    kelvane::MonitorState::alertStatus = c.alert;
    Mouse(1);
    Advance(0.2);
    EXPECT_NEAR(Scale(b), c.pressed, 1e-4);
    Mouse(0);
    Advance(0.2);
    EXPECT_NEAR(Scale(b), 2.0f, 1e-4);
    // Make creates a new canvas for each case, so the button's parent is destroyed, not just the
    // button, before the next case presses at the same point.
    world.Destroy(&b->gameObject().transform().parent()->gameObject());
    Frames(1);
  }
}

TEST_F(PressScaling, DisablingMidPressRestoresTheRestScale) {
  auto* b = Make(kelvane::AkButtonListener::ZoomType::zoomIn);
  Mouse(1);
  Advance(0.04);
  ASSERT_GT(Scale(b), 2.0f);
  // No frame runs between this and the check, so the rest scale has to come back during the
  // deactivation itself.
  b->gameObject().SetActive(false);
  EXPECT_FLOAT_EQ(Scale(b), 2.0f);
}

}  // namespace
}  // namespace kvtest
