/*
 * Logs an interstitial request before raising it to the hub's subscribers.
 */
#include "game/services/jc_bridge.h"

#include "platform/core/log.h"

namespace kelvane {

void JCBridge::LaunchAdInterstitial() {
  kv::Log("LaunchAdInterstitial ");
  OnLaunchAdInterstitial.Raise();
}

}  // namespace kelvane
