// Keys for the race's on-screen buttons, for players at a keyboard (or a
// gamepad): Escape or P (pad B or Start) pauses and resumes, "Jump" (Space,
// pad A or Y) jumps, R (right shoulder) looks back while held, "Submit"
// (Enter, pad A or Start) continues from the crash alert. A key does what a tap on its button would do, through that button,
// so it obeys the same rules: a button that is hidden or shut off by an open
// alert ignores its key too.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class KeyboardShortcuts : public kv::Component {
  KV_COMPONENT(KeyboardShortcuts)
 public:
  void Update() override;

 private:
  // Clicks the enabled, shown button with this number; false if there is none.
  bool Click(int32_t buttonNumber);
  bool lookingBack_ = false;  // the look-back key holds the rear view
};

}  // namespace kelvane
