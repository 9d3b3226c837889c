// The two components that open every race: buttoninput resets the shared
// race state at scene creation and marks the scene loaded; buttoninput1 runs
// the start countdown that sets the race running, writes the HUD's place and
// time labels, counts overtakes and time in first place, and hands a decided
// race to the result routines, once.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
class RawImage;
}  // namespace kv

namespace kelvane {

// N of a scene named "level_" N; 0 for any other name.
int LevelNumberOf(std::string_view scene);

class buttoninput : public kv::Component {
  KV_COMPONENT(buttoninput)
 public:
  int32_t laps = 1;  // the level's laps; the menu's lap setting adds the laps it is set above 1

  static void Reflect(kv::Fields<buttoninput>& f);
  void Awake() override;
  void Start() override;
};

class buttoninput1 : public kv::Component {
  KV_COMPONENT(buttoninput1)
 public:
  kv::Text* laplabel = nullptr;        // the HUD's place label
  kv::Text* timelabel = nullptr;       // the HUD's time label
  kv::RawImage* OneTwoThreeGo = nullptr;  // the countdown picture
  std::string oneNumber, twoNumber, threeNumber, go;  // texture names, shown in this order
  std::string ting, tong;              // clip names: the tick, and the go sound
  bool notExecuted = true;             // the result has not been handed over yet
  int32_t prevPlayerPosition = 100;    // 100: counting has not started
  int32_t incrementOvertakeFlag = 0;   // an overtake was counted less than 3 s ago

  static void Reflect(kv::Fields<buttoninput1>& f);
  // Paints the countdown's pictures while the scene loads, not in the
  // frames that first show them.
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  kv::Routine doSomeStuff();       // the start countdown
  kv::Routine incrementOvertake();
  kv::Routine wait();              // the win result
  kv::Routine wait1();             // the loss result
  // Adds this race's counters to the stored totals.
  void AccumulateTotals();
};

}  // namespace kelvane
