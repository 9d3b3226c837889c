// Live texts: statistics that slide in from the side when they change and
// slide out again, and a few texts that follow shared values.
//
//   1 wrong way, 2 loading, 3..7 the race's statistics sliding in during
//   the race (overtakes, rivals crashed, time in first place, skid time,
//   crashes), 13..17 the same statistics standing still (the win panel),
//   101 and 102 the alert's heading and description.
// The statistics' captions follow the chosen language.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
}

namespace kelvane {

// n with zeros in front to six digits for 0..99999 (the zeros stand before a minus sign).
std::string stringIn00xxxFormat(int n);

class AkTextUpdater : public kv::Component {
  KV_COMPONENT(AkTextUpdater)
 public:
  int32_t number = 0;                 // which text this is
  kv::Text* textComponent = nullptr;  // own object's
  kv::Vec3 ActualScale{1};
  kv::Vec3 ActualPosition{0};
  int32_t isOnScreen = 0;

  static void Reflect(kv::Fields<AkTextUpdater>& f);
  void Start() override;
  void Update() override;
  // The text for `number` now; empty for numbers that have none.
  std::string BuildText() const;
  void checkOnScreen();
  void moveOut();
  void scaleEffect(float scl);

 private:
  bool Slides() const { return number >= 3 && number <= 7; }
  float HalfScreen() const;
};

}  // namespace kelvane
