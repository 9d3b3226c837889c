// Inside the input module: the event queue and everything Input keeps
// between frames. Shared by the module's .cpp files (and its tests); game
// code goes through input.h only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/input/input_types.h"
#include "platform/input/virtual_controls.h"

namespace kv::detail {

// A control's state as one frame sees it.
struct Switch {
  bool held = false;  // down at the end of the frame's events
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame
  // `tapped`: it went down at some point since the last latch (a press and a
  // release between two frames gives a down and an up in the same frame).
  void Latch(bool nowHeld, bool tapped) {
    const bool was = held;
    held = nowHeld;
    down = !was && (held || tapped);
    up = !held && (was || tapped);
  }
};

// A control's live state while events are applied.
struct RawSwitch {
  bool on = false;
  bool tapped = false;  // went down since the last latch
  void Set(bool v) {
    if (v && !on) tapped = true;
    on = v;
  }
  void LatchInto(Switch& s) {
    s.Latch(on, tapped);
    tapped = false;
  }
};

struct TouchEvent {
  int id = 0;
  TouchPhase phase = TouchPhase::kBegan;
  Vec2 position{0.0f};  // pixels, bottom-left origin
};
struct MouseEvent {
  Vec2 position{0.0f};  // pixels, bottom-left origin
  int button = -1;      // 0..2, or -1 for a move
  bool down = false;
};
struct WheelEvent {
  Vec2 delta{0.0f};  // notches: y + away from the user, x + to the right
};
struct KeyEvent {
  int code = 0;  // a Key value
  bool down = false;
};
struct PadConnectEvent {
  int id = 0;
  bool connected = false;
};
struct PadAxisEvent {
  int id = 0;
  PadAxis axis = PadAxis::kLeftX;
  float value = 0.0f;
};
struct PadButtonEvent {
  int id = 0;
  PadButton button = PadButton::kA;
  bool down = false;
};
struct AccelEvent {
  Vec3 g{0.0f};  // in g, screen frame
};
struct FocusEvent {
  bool focused = true;
};
struct DeviceOrientationEvent {
  Orientation orientation = Orientation::kUnknown;
};
using Event = std::variant<TouchEvent, MouseEvent, WheelEvent, KeyEvent, PadConnectEvent, PadAxisEvent, PadButtonEvent, AccelEvent,
                           FocusEvent, DeviceOrientationEvent>;

struct Pad {
  int id = 0;
  std::array<RawSwitch, kPadButtonCount> raw{};
  std::array<Switch, kPadButtonCount> buttons{};
  std::array<float, kPadAxisCount> axes{};
};

struct AxisRuntime {
  AxisDef def;
  float smoothed = 0.0f;     // the keyboard part, after sensitivity and gravity
  float padSmoothed = 0.0f;  // the gamepad part, when the definition ramps it
  float hardwareRaw = 0.0f;  // this frame's unsmoothed hardware value
};
struct AxisValue {
  float value = 0.0f;
  float raw = 0.0f;
};

template <class T>
using NameMap = std::map<std::string, T, std::less<>>;

struct InputState {
  // Events since the last frame, and touch events held back a frame so that
  // no phase is lost (an end in the frame the touch began, a new touch on an
  // id that ended in the same frame).
  std::vector<Event> queue, carried;

  std::vector<Touch> touches;
  Vec2 mouse{0.0f};
  Vec2 wheel{0.0f};  // wheel notches this frame
  std::array<RawSwitch, 3> mouseRaw{};
  std::array<Switch, 3> mouseButtons{};
  std::array<RawSwitch, kKeyCount> keyRaw{};
  std::array<Switch, kKeyCount> keys{};
  // The keys whose raw or latched state is not idle, the only ones a latch
  // can change: a key joins when an event reaches it and leaves once idle.
  std::array<bool, kKeyCount> keyLive{};
  std::vector<int> liveKeys;
  bool anyKey = false, anyKeyDown = false;
  bool captured = false;         // a platform overlay holds the input (see Input::SetCaptured)
  CapturedInput capture;          // what the captor reads this frame
  Switch captorMouse, captorBack;  // the captor's own view of the left button and escape
  std::vector<Pad> pads;

  NameMap<AxisRuntime> axes;
  NameMap<ButtonDef> buttonDefs;
  NameMap<std::shared_ptr<VirtualAxis>> virtualAxes;
  NameMap<std::shared_ptr<VirtualButton>> virtualButtons;
  NameMap<float> overrides;
  NameMap<AxisValue> frameAxes;
  NameMap<Switch> frameButtons;
  std::set<std::string, std::less<>> warned;  // unknown names already logged

  Vec3 accel{0.0f, -1.0f, 0.0f};
  bool sensorSeen = false;
  float tiltX = 0.0f;  // the emulated sideways tilt, g

  Orientation deviceOrientation = Orientation::kUnknown;
  Orientation screenOrientation = Orientation::kLandscapeLeft;
  int width = 1280, height = 720;
  PlatformKind platform = PlatformKind::kDesktop;
  bool simulateTouches = false;
  int targetFrameRate = 60;
  bool focused = true, focusLost = false, focusGained = false;

  // SDL side: SDL finger ids to our small ids, open controllers, the accelerometer.
  std::map<int64_t, int> fingerIds;
  std::vector<std::pair<int, void*>> controllers;  // instance id, SDL_GameController*
  void* accelSensor = nullptr;                     // SDL_Sensor*
  int accelSensorId = -1;
  Orientation sensedOrientation = Orientation::kUnknown;  // the last one sent from the sensor
};

// Built-in named axes and buttons.
std::vector<AxisDef> BuiltInAxes();
std::vector<ButtonDef> BuiltInButtons();

// Applies a dead zone and rescales what is left to 0..1 of travel.
float ApplyDeadZone(float v, float dead);
// The one of larger magnitude (a on a tie).
float LargerMagnitude(float a, float b);

// SDL accelerometer readings (m/s², device's natural portrait frame, the
// reaction to gravity: +9.8 on y when upright) to gravity in g, device frame.
Vec3 DeviceGravity(const float ms2[3]);
// Device-frame gravity to the screen's frame for a screen layout (portrait
// and the two landscapes; anything else counts as landscape-left).
Vec3 GravityToScreen(Vec3 deviceG, Orientation screen);
// How the device is held, from device-frame gravity; keeps `previous` when no
// axis clearly dominates (tilted near a boundary, shaken).
Orientation OrientationFromGravity(Vec3 deviceG, Orientation previous);
// Moves the emulated tilt towards the steering input; returns the reading.
Vec3 EmulatedAcceleration(float& tiltX, float steer, float dt);

}  // namespace kv::detail
