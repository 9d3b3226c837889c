/*
 * Passes each promotion request to the current canvas: a show request picks the transform of its
 * screen and hands it to the static show call. The canvas pointer is read afresh on every call, so
 * nothing here goes stale when the canvas changes.
 */
#include "game/services/app_promo_helper.h"

#include "game/services/app_promo_display.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"

namespace kelvane {

void AppPromoHelper::HidePromoAd() {
  if (!AppPromoCanvas::instance) return;
  AppPromoTransform::HideAdStatic();
  AppPromoCanvas::HideAdStatic();
}

void AppPromoHelper::ShowMainPromoAd() {
  if (AppPromoCanvas* c = AppPromoCanvas::instance) AppPromoCanvas::ShowAdStatic(c->getMainScreenAdTransform());
}

void AppPromoHelper::ShowPausePromoAd() {
  if (AppPromoCanvas* c = AppPromoCanvas::instance) AppPromoCanvas::ShowAdStatic(c->getPauseScreenAdTransform());
}

void AppPromoHelper::ShowWinPromoAd() {
  if (AppPromoCanvas* c = AppPromoCanvas::instance) AppPromoCanvas::ShowAdStatic(c->getWinScreenAdTransform());
}

void AppPromoHelper::ShowGameOverPromoAd() {
  AppPromoCanvas* c = AppPromoCanvas::instance;
  if (!c) return;
  // Behind the crash alert (the rider is down) the crash screen's place is free of its buttons.
  const int s = Constant_Init::gameState;
  // The crash place needs both a crash state and a crash transform. With kCrashed (-100) but a
  // null crash transform the lost place is used, just as for kLost (2).
  const bool crashed = s == GameState::kCrashing || s == GameState::kCrashed;
  AppPromoCanvas::ShowAdStatic(crashed && c->getCrashScreenAdTransform() ? c->getCrashScreenAdTransform()
                                                                         : c->getLostScreenAdTransform());
}

void AppPromoHelper::OnPauseButtonClicked() {
  // The status check lives only in this button action; a direct call to ShowPausePromoAd shows the
  // promotion in any state.
  if (MonitorState::gameStatus == GameStatus::kRacing) ShowPausePromoAd();
}

KV_REGISTER_COMPONENT(AppPromoHelper)

}  // namespace kelvane
