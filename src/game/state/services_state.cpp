/*
 * Puts the platform links' shared state back to start-up values, clearing object pointers without
 * deleting the objects.
 */
#include "game/state/services_state.h"

namespace kelvane {

void ResetServicesState() {
  JCBridgeState::Reset();
  GoogleMobileAdsHandlerState::Reset();
  InstantiateAdState::Reset();
  GameAnalyticsHelperState::Reset();
  AppPromoCanvasState::Reset();
  AppPromoTransformState::Reset();
  AppPromoButtonState::Reset();
}

}  // namespace kelvane
