// The state of every input device, as game code reads it during a frame:
// touches, mouse, keyboard, gamepads, named axes and buttons, the on-screen
// (virtual) controls, the accelerometer, orientations, screen size and focus.
//
// Events (from SDL or injected) queue up and are applied together in
// BeginFrame, so one frame sees one consistent state and every "down" / "up"
// edge lasts exactly that frame. Settings (screen size, platform, screen
// orientation, frame rate) take effect at once.
//
// Coordinates are screen pixels with the origin at the bottom-left, y up.
// See docs/input.md for the axis rules and the desktop emulation.
//
//   auto* input = world().service<kv::Input>();
//   float steer = input->GetAxis("Horizontal");
//   if (input->GetButtonDown("Jump")) ...
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/subsystem.h"
#include "platform/input/input_types.h"
#include "platform/input/virtual_controls.h"

union SDL_Event;

namespace kv {

namespace detail {
struct InputState;
}

class Input : public Subsystem {
 public:
  Input();
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Applies the queued events and recomputes axes, buttons and the accelerometer.
  void BeginFrame(World& world) override;

  // ---- touches ----
  int touchCount() const;
  // 0 <= index < touchCount(), in the order the fingers came down.
  const Touch& GetTouch(int index) const;
  // On desktop the mouse is only the mouse unless this is on; on phone kinds
  // the mouse always plays touch 0 (so the phone paths can be played on desktop).
  void SetSimulateTouchesWithMouse(bool on);
  bool simulateTouchesWithMouse() const;
  bool mouseActsAsTouch() const { return IsPhone() || simulateTouchesWithMouse(); }

  // ---- mouse (buttons: 0 left, 1 right, 2 middle) ----
  Vec2 mousePosition() const;
  // Wheel notches turned this frame: y + away from the user, x + to the right.
  Vec2 mouseScrollDelta() const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  // ---- keyboard, by physical key; names as in KeyFromName ----
  bool GetKey(Key k) const;
  bool GetKeyDown(Key k) const;
  bool GetKeyUp(Key k) const;
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool anyKey() const;      // some key or mouse button is down
  bool anyKeyDown() const;  // some key or mouse button went down this frame
  // "a", "7", "space", "escape", "return", "up", "left shift", "f5"... or
  // any SDL scancode name ("Keypad Enter"). Case does not matter.
  static std::optional<Key> KeyFromName(std::string_view name);

  // ---- gamepads; `pad` is an index in connection order, -1 = any pad ----
  int gamepadCount() const;
  // Any pad: the value of largest magnitude. No dead zone is applied here.
  float GetGamepadAxis(PadAxis axis, int pad = -1) const;
  bool GetGamepadButton(PadButton b, int pad = -1) const;
  bool GetGamepadButtonDown(PadButton b, int pad = -1) const;
  bool GetGamepadButtonUp(PadButton b, int pad = -1) const;

  // ---- named axes and buttons ----
  // Adds or replaces a definition (built in: Horizontal, Vertical, Fire1..3, Jump, Submit, Cancel).
  void DefineAxis(AxisDef def);
  void DefineButton(ButtonDef def);
  const AxisDef* FindAxisDef(std::string_view name) const;
  // Smoothed value; a virtual axis of the name counts too (larger magnitude
  // wins); an override replaces both. Unknown names read 0 (logged once).
  float GetAxis(std::string_view name) const;
  // Like GetAxis, without the keyboard smoothing: -1, 0 or 1 from keys.
  float GetAxisRaw(std::string_view name) const;
  // Down while any hardware control or a virtual button of the name is down.
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  // ---- virtual axes and buttons (on-screen controls) ----
  // Registers a new virtual axis; if the name is taken, logs and returns the
  // one already there. Input keeps a share until it is unregistered.
  std::shared_ptr<VirtualAxis> RegisterVirtualAxis(std::string_view name);
  void UnRegisterVirtualAxis(std::string_view name);
  bool AxisExists(std::string_view name) const;  // a virtual axis of this name is registered
  std::shared_ptr<VirtualAxis> VirtualAxisReference(std::string_view name) const;  // null if none
  std::shared_ptr<VirtualButton> RegisterVirtualButton(std::string_view name);
  void UnRegisterVirtualButton(std::string_view name);
  bool ButtonExists(std::string_view name) const;
  std::shared_ptr<VirtualButton> VirtualButtonReference(std::string_view name) const;
  // Feed the virtual control of the name, registering it first if needed
  // (SetButtonUp of a name never pressed does nothing).
  void SetAxis(std::string_view name, float value);
  void SetButtonDown(std::string_view name);
  void SetButtonUp(std::string_view name);
  // Pins GetAxis and GetAxisRaw of the name to `value` (the autopilot), from the next frame.
  void SetAxisOverride(std::string_view name, float value);
  void ClearAxisOverride(std::string_view name);

  // ---- accelerometer, in g, in the screen's frame ----
  // x: sideways tilt, + when the right edge of the screen goes down; y: + up
  // the screen; z: + out of the screen. Held upright at rest: (0, -1, 0).
  // Emulated from the steering keys and stick until a sensor reading arrives.
  Vec3 acceleration() const;
  bool accelerometerEmulated() const;

  // ---- orientation, screen, platform ----
  Orientation deviceOrientation() const;
  Orientation screenOrientation() const;
  // Desktop: stored only. Phones: also sets SDL's orientation hint. Face up /
  // face down / unknown are not layouts and are refused with a log line.
  void SetScreenOrientation(Orientation o);
  int screenWidth() const;   // pixels
  int screenHeight() const;  // pixels
  // Set by the window owner (default 1280 x 720); used to flip and scale event coordinates.
  void SetScreenSize(int widthPx, int heightPx);
  PlatformKind platform() const;
  void SetPlatform(PlatformKind p);
  bool IsPhone() const;  // Android, iOS or Windows Phone
  int targetFrameRate() const;
  void SetTargetFrameRate(int framesPerSecond);

  // ---- capture ----
  // While captured (a full-screen overlay of the platform is up, such as an
  // interstitial ad), the game reads no touches, mouse buttons or keys; the
  // captor reads the pointer through capturedInput(). From the next frame.
  void SetCaptured(bool on);
  bool captured() const;
  const CapturedInput& capturedInput() const;

  // ---- focus ----
  bool hasFocus() const;
  bool focusLostThisFrame() const;
  bool focusGainedThisFrame() const;

  // ---- injection (tests, the autopilot): applied at the next BeginFrame ----
  // Position in screen pixels, bottom-left origin. kStationary is ignored.
  void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
  // Moves the mouse; with a button 0..2 also presses (down) or releases it.
  void InjectMouse(Vec2 position, int button = -1, bool down = false);
  void InjectMouseWheel(Vec2 notches);
  void InjectKey(Key k, bool down);
  bool InjectKey(std::string_view name, bool down);  // false (and logged) for an unknown name
  // Pads by a caller-chosen id (SDL's instance id for real ones).
  void InjectGamepadConnected(int id, bool connected);
  void InjectGamepadAxis(int id, PadAxis axis, float value);  // value as GetGamepadAxis reports it
  void InjectGamepadButton(int id, PadButton b, bool down);
  // A sensor reading, already in g and the screen's frame; ends the emulation.
  void InjectAccelerometer(Vec3 g);
  void InjectFocus(bool focused);
  void SetDeviceOrientation(Orientation o);

  // ---- SDL (input_sdl.cpp) ----
  // Translates one SDL event into the queue; the window owner calls it for
  // every event it pumps. Needs no SDL initialisation for input events.
  void HandleSdlEvent(const SDL_Event& e);
  // After SDL_Init: opens the accelerometer on phone kinds (needs
  // SDL_INIT_SENSOR). Pads open as SDL announces them. False if none opened.
  bool OpenSdlDevices();
  void CloseSdlDevices();

 private:
  // Named axes and buttons, after the devices are latched (input_axes.cpp).
  void UpdateNamedControls(float dt);
  std::unique_ptr<detail::InputState> s_;
};

}  // namespace kv
