// The one door through which race and menu code asks for a promotion of the
// maker's other apps: the next promotion at the main, pause, won or lost
// place, or all of them hidden. Every entry point does nothing while no
// promotion canvas exists. As a component on a button's object it offers
// the same requests as button actions.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class AppPromoHelper : public kv::Component {
  KV_COMPONENT(AppPromoHelper)
 public:
  static void HidePromoAd();
  static void ShowMainPromoAd();
  static void ShowPausePromoAd();
  static void ShowWinPromoAd();
  static void ShowGameOverPromoAd();

  // Button actions.
  void OnHideButtonClicked() { HidePromoAd(); }
  void OnShowMainButtonClicked() { ShowMainPromoAd(); }
  void OnPauseButtonClicked();  // only while racing
  void OnShowWinButtonClicked() { ShowWinPromoAd(); }
  void OnShowGameOverButtonClicked() { ShowGameOverPromoAd(); }
};

}  // namespace kelvane
