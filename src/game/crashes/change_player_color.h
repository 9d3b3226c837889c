// The knock-out announcement label of the race scene. When a knock-out
// message is due (Constant_Init::knockOut) and none is showing, the label
// shows Constant_Init::knockedOutCarName and rises 120 units in a second;
// then it goes back to where it was and hides. A message raised while one
// shows waits for it to end; several raised meanwhile give one message with
// the latest text.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
}

namespace kelvane {

class ChangePlayerColor : public kv::Component {
  KV_COMPONENT(ChangePlayerColor)
 public:
  static constexpr float kRise = 120;     // units the label rises (canvas pixels)
  static constexpr double kShowFor = 1;   // seconds a message shows

  kv::Text* label_knockOut = nullptr;  // the announcement label
  bool showing = false;                // a message is on screen

  static void Reflect(kv::Fields<ChangePlayerColor>& f);
  void Start() override;
  void Update() override;

 private:
  kv::Routine ShowMessage();
  kv::Vec3 rest_{0};  // the label's position as laid out
};

}  // namespace kelvane
