// The countdown of a timed race (minutes, seconds and hundredths left, one
// hundredth per physics step), its 5-second bonus with a floating popup,
// and the two HUD switches that turn on the time label and jump button.
#pragma once

#include <memory>

#include "game/state/race_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"

namespace kv {
class Text;
}

namespace kelvane {

class AKLabel;

class TimeScript : public kv::Component, public TimeScriptState {
  KV_COMPONENT(TimeScript)
 public:
  int32_t min = 0;                          // minutes left
  int32_t sec = 0;                          // seconds left
  int32_t monosec = 0;                      // hundredths left
  int32_t reintiliazetheValueofSec = 59;    // seconds given when a minute is taken off
  bool level_wise_minute_Flag = true;       // a minute may be taken off when the seconds run out
  int32_t laps = 1;                         // the laps the time is set for; more laps get proportionally more
  int32_t addedTime = 59;                   // seconds value at which a minute is carried over
  float fontSize = 12;                      // pixels, bonus popup text (set at start)
  kv::TemplateRef timePopUpLabel;           // template of the floating text
  kv::Text* textComponent = nullptr;        // the time label (own object's when not set)

  TimeScript();
  ~TimeScript() override;
  static void Reflect(kv::Fields<TimeScript>& f);
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  // One hundredth off, with the carries and the time-up rule.
  void timeScore();
  // Puts min : sec : monosec on the time label and into the shared display values.
  void ShowTime();

 private:
  std::unique_ptr<AKLabel> popup_;
  bool popupBusy_ = false;
  kv::Vec2 popupPos_{-500, -500};  // pixels
  int popupOpacity_ = 255;         // 0..255
  float popupSize_ = 12;           // pixels
};

// Turns the time label on once when a race starts.
class TimeGUI : public kv::Component, public TimeGUIState {
  KV_COMPONENT(TimeGUI)
 public:
  void Update() override;
};

// Turns the jump button on once when a race starts.
class JumpGUI : public kv::Component, public JumpGUIState {
  KV_COMPONENT(JumpGUI)
 public:
  void Update() override;
};

}  // namespace kelvane
