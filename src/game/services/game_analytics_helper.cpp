/*
 * Turns a level result into a progression event and a matching promotion. Results come from the
 * hub event or a direct OnLevelCompleted call, and both meet in Report.
 */
#include "game/services/game_analytics_helper.h"

#include "game/services/app_promo_helper.h"
#include "game/services/jc_bridge.h"
#include "platform/analytics/analytics.h"
#include "platform/core/world.h"

namespace kelvane {
namespace {

// The hub's subscription stays for the whole run and touches only shared
// values, so it needs no reporter alive.
void Report(bool stats) {
  if (GameAnalyticsHelper::oneTimeFlagForLevel) return;
  kv::World* w = kv::World::Current();
  if (!w) return;
  // The active scene names the event: a win in a scene called Desert is sent as "Win_Desert".
  const std::string scene = w->scenes().active().name;
  // Without an analytics service only the event is skipped; the promotion and the flag still
  // follow.
  if (auto* a = w->service<kv::Analytics>())
    a->AddProgressionEvent(stats ? kv::ProgressionStatus::kComplete : kv::ProgressionStatus::kFail,
                           (stats ? "Win_" : "Failed_") + scene);
  if (stats)
    AppPromoHelper::ShowWinPromoAd();
  else
    AppPromoHelper::ShowGameOverPromoAd();
  // Set last, so a call that returned early for want of a world does not use up the report.
  GameAnalyticsHelper::oneTimeFlagForLevel = true;
}

}  // namespace

void GameAnalyticsHelper::Start() {
  // Each reporter that starts adds another subscription; the flag turns the surplus calls into
  // no-ops.
  JCBridge::OnLevelCompleted.Subscribe(&Report);
  loadListener_ = world().scenes().AddLoadListener([](const kv::SceneInfo&) { oneTimeFlagForLevel = false; });
}

void GameAnalyticsHelper::OnDestroy() {
  if (loadListener_) world().scenes().RemoveLoadListener(loadListener_);
}

void GameAnalyticsHelper::OnLevelCompleted(bool stats) { Report(stats); }

KV_REGISTER_COMPONENT(GameAnalyticsHelper)

}  // namespace kelvane
