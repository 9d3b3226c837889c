// Axes and buttons driven by code instead of hardware: on-screen buttons,
// a computer player. A component makes one with
// Input::RegisterVirtualAxis / RegisterVirtualButton and feeds it from its
// Update; Input reads it at the start of the next frame, so every reader of
// GetAxis / GetButton in a frame sees the same value.
#pragma once

#include <string>

namespace kv {

class Input;

class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // Sets the value (usually -1..1). Callable any time.
  void Update(float value) { value_ = value; }
  // The value last given (live, not latched to the frame).
  float GetValue() const { return value_; }

 private:
  std::string name_;
  float value_ = 0.0f;
};

class VirtualButton {
 public:
  explicit VirtualButton(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // The on-screen button went down / up. A press and release between two
  // frames still yields a down and an up in the next frame.
  void Pressed() {
    if (!pressed_) tapped_ = true;
    pressed_ = true;
  }
  void Released() { pressed_ = false; }

  // As seen in the current frame (latched by Input at the frame start while registered).
  bool GetButton() const { return held_; }
  bool GetButtonDown() const { return down_; }
  bool GetButtonUp() const { return up_; }

 private:
  friend class Input;
  // Takes the live state into the frame; returns whether it went down since the last latch.
  bool TakeTap() {
    const bool t = tapped_;
    tapped_ = false;
    return t;
  }
  std::string name_;
  bool pressed_ = false;                           // live
  bool tapped_ = false;                            // went down since the last latch
  bool held_ = false, down_ = false, up_ = false;  // latched
};

}  // namespace kv
