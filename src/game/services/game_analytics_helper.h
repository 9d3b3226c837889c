// The analytics reporter: listens to the hub's level results, reports each
// as a progression event and starts the result promotion, at most once
// between two scene loads (a static flag shared by every reporter).
#pragma once

#include "game/state/services_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class GameAnalyticsHelper : public kv::Component, public GameAnalyticsHelperState {
  KV_COMPONENT(GameAnalyticsHelper)
 public:
  void Start() override;
  void OnDestroy() override;
  void OnLevelCompleted(bool stats);

 private:
  int loadListener_ = 0;
};

}  // namespace kelvane
