// Puts its rider on a slot of the built track's start grid ("Grid_1".."Grid_5")
// at creation, turned along the road.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class GridSlot : public kv::Component {
  KV_COMPONENT(GridSlot)
 public:
  int32_t slot = 1;         // 1 = pole position
  float lift = 0.05f;       // world units above the road
  static void Reflect(kv::Fields<GridSlot>& f);
  void Awake() override;
};

}  // namespace kelvane
