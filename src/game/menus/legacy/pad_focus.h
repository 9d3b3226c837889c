// Keyboard and pad focus on the classic screens: the arrows or a stick step the focus to the
// nearest button in that direction, judged by the buttons' centres on screen.
#pragma once

#include <cmath>
#include <vector>

#include "platform/core/math.h"

namespace kelvane {

// Turns the raw "Horizontal" and "Vertical" axes into one step per push: a unit vector along x
// or y in the frame an axis first passes half way, zero otherwise.
class PadSteps {
 public:
  kv::Vec2 Step(float h, float v) {
    kv::Vec2 dir(0, 0);
    if (h > 0.5f && lastH_ <= 0.5f) dir = {1, 0};
    if (h < -0.5f && lastH_ >= -0.5f) dir = {-1, 0};
    if (v > 0.5f && lastV_ <= 0.5f) dir = {0, 1};
    if (v < -0.5f && lastV_ >= -0.5f) dir = {0, -1};
    lastH_ = h, lastV_ = v;
    return dir;
  }

 private:
  float lastH_ = 0, lastV_ = 0;  // last frame's axes, -1 to 1
};

// The button a step in `dir` moves the focus to: the nearest one lying that way, with buttons
// off to the side counted 2.5 times farther. With no focus yet the first button takes it; with
// nothing that way the focus stays. `centre(button)` gives a button's centre in screen pixels.
template <class Button, class Centre>
Button* StepFocus(Button* focused, const std::vector<Button*>& buttons, kv::Vec2 dir, Centre centre) {
  if (dir == kv::Vec2(0, 0) || buttons.empty()) return focused;
  if (!focused) return buttons.front();
  const kv::Vec2 from = centre(focused);
  Button* best = focused;
  float bestScore = 1e30f;
  for (Button* b : buttons) {
    if (b == focused) continue;
    const kv::Vec2 d = centre(b) - from;
    const float along = glm::dot(d, dir);
    if (along <= 1) continue;
    const float score = along + 2.5f * std::abs(d.x * dir.y - d.y * dir.x);
    if (score < bestScore) bestScore = score, best = b;
  }
  return best;
}

}  // namespace kelvane
