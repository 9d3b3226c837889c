// The on-screen buttons' shared model: a screen rectangle that watches the
// raw touches (on phones) or the mouse (elsewhere) and turns them into
// enter, down, hold, clicked, up and exit hooks for subclasses, with a
// press-scale tween and a picture per event.
//
// Three bases use it, one per script module: the tinting ButtonListener
// (also tints an image and can be disabled), the plain kit::ButtonListener
// (no tint, its OnUpdate runs last) and AkButtonListener (mouse only, one
// hold per press).
#pragma once

#include <string>

#include "game/state/screen_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Image;
class RawImage;
class RectTransform;
class Input;
}  // namespace kv

namespace kelvane {

class TouchButton : public kv::Component {
 public:
  bool scaleOnHold = true;            // shrink while held, spring back on release
  std::string heldTexture;            // picture while pressed (copied to enter, down and hold)
  std::string buttonEnter, buttonDown, buttonHold, buttonClicked, buttonUp, buttonExit;  // pictures per event
  float ConstantPercentage = 5.5f;    // unused by the bases
  float ActualWidth = 0;              // pixels
  float ActualHeight = 0;             // pixels
  float ActualX = 0, ActualY = 0;     // pixels, position at start-up
  kv::Vec3 PositionBackUp{0};         // position when it was selected
  kv::Vec3 ActualScale{1};            // rest scale
  kv::RectTransform* rectTransform = nullptr;
  kv::RawImage* rawImage = nullptr;
  int32_t isRecting = 0;              // a pointer is over the button this frame
  int32_t isSelected = 0;             // the button is held
  int32_t wasSelected = 0;            // selected and not yet released
  int32_t mouseStatus = 0;            // mouse button down (mouse mode)

  template <class T>
  static void ReflectCommon(kv::Fields<T>& f) {
    f.Add("scaleOnHold", &T::scaleOnHold)
        .Add("heldTexture", &T::heldTexture)
        .Add("buttonEnter", &T::buttonEnter)
        .Add("buttonDown", &T::buttonDown)
        .Add("buttonHold", &T::buttonHold)
        .Add("buttonClicked", &T::buttonClicked)
        .Add("buttonUp", &T::buttonUp)
        .Add("buttonExit", &T::buttonExit)
        .Add("ConstantPercentage", &T::ConstantPercentage);
  }

  // Hooks, in slot order; all do nothing here.
  virtual void OnAwake() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnButtonEnter() {}
  virtual void OnButtonDown() {}
  virtual void OnButtonHold() {}
  virtual void OnButtonClicked() {}
  virtual void OnButtonUp() {}
  virtual void OnButtonExit() {}

  void Awake() override { OnAwake(); }

  // Hit rectangle: ActualWidth x ActualHeight centred on the current position.
  bool Inside(const kv::Vec2& p) const;

 protected:
  // Start-up shared by the bases; `worldScale` picks the scale the size is measured with.
  void StartUp(bool worldScale);
  // One frame of the touch and mouse model; `isSomeoneSelected` is the
  // base class's own static.
  void Track(int32_t& isSomeoneSelected);
  void Click(bool mouseMode);
  void Select();
  void Deselect();
  void ShowPicture(const std::string& name);
  void FollowScreenScale();
  void ScaleTo(const kv::Vec3& target, double seconds);
  kv::Input* input() const;
  // Tinting only: set by the tinting listener.
  virtual void OnTintHeld() {}
  virtual void OnTintNormal() {}
};

// The tinting listener.
class ButtonListener : public TouchButton, public ButtonListenerState {
 public:
  kv::Color heldColor{0, 0, 0, 0};      // tint while held; alpha 0 = no tint
  kv::Color normalColor{1, 1, 1, 1};    // the image's colour at start-up
  kv::Image* imageComponent = nullptr;  // image to tint (own object's when not set)
  bool isEnabled = true;                // false: the button ignores input

  template <class T>
  static void ReflectTinting(kv::Fields<T>& f) {
    ReflectCommon(f);
    f.Add("heldColor", &T::heldColor).Add("imageComponent", &T::imageComponent);
  }
  void Start() override;
  void Update() override;

 protected:
  void OnTintHeld() override;
  void OnTintNormal() override;
};

namespace kit {

// The plain listener of the vehicle kit's module: no tint, no enable switch,
// OnUpdate last in the frame.
class ButtonListener : public TouchButton, public KitButtonListenerState {
 public:
  void Start() override;
  void Update() override;
};

}  // namespace kit

// Mouse events only; a press gives down and one hold, then exit, and on
// release up and clicked.
class AkButtonListener : public TouchButton, public AkButtonListenerState {
 public:
  enum class ZoomType { zoomOut = 0, zoomIn = 1, none = 2 };
  ZoomType zoomType = ZoomType::zoomOut;
  int32_t isButtonPressed = 0;  // 0 idle, 1 pressed this press, 2 selection done

  template <class T>
  static void ReflectAk(kv::Fields<T>& f) {
    ReflectCommon(f);
    f.Add("zoomType", &T::zoomType);
  }
  void Start() override;
  void Update() override;
};

}  // namespace kelvane
