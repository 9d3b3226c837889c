// Actions of menu buttons that were left without an effect: playing,
// hiding the promotion and showing the main-menu promotion go through
// other buttons now.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class NewButtonHandler : public kv::Component {
  KV_COMPONENT(NewButtonHandler)
 public:
  void PlayButtonPressed() {}
  void HideAdPromo() {}
  void ShowAdMaiMenu() {}
};

}  // namespace kelvane
