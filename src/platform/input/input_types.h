// The plain types of the input module: touches, keys, gamepad controls,
// orientations, platform kinds and the definitions of named axes and buttons.
// Nothing here knows SDL; the SDL-facing file checks that our key and pad
// codes match SDL's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kv {

enum class TouchPhase : uint8_t {
  kBegan,       // the finger touched the screen this frame
  kMoved,       // it moved this frame
  kStationary,  // it is down and did not move this frame
  kEnded,       // it was lifted; reported for one frame, then the touch is gone
  kCancelled,   // the system took it away (focus lost, too many fingers); one frame, then gone
};

struct Touch {
  int fingerId = 0;          // stable while the finger is down; small whole numbers, reused later
  Vec2 position{0.0f};       // screen pixels, origin bottom-left, y up
  Vec2 deltaPosition{0.0f};  // pixels moved since the last frame
  TouchPhase phase = TouchPhase::kBegan;
};

// Physical keys, by position on a US layout (so WASD stays WASD on AZERTY).
// The values are USB HID usage codes, the same numbers as SDL scancodes; any
// code below kKeyCount is a valid key even without a name here.
// clang-format off
enum class Key : uint16_t {
  kUnknown = 0,
  kA = 4, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
  kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
  k1 = 30, k2, k3, k4, k5, k6, k7, k8, k9, k0,
  kReturn = 40, kEscape = 41, kBackspace = 42, kTab = 43, kSpace = 44,
  kF1 = 58, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kRight = 79, kLeft = 80, kDown = 81, kUp = 82,
  kKeypadEnter = 88,
  kLeftCtrl = 224, kLeftShift = 225, kLeftAlt = 226,
  kRightCtrl = 228, kRightShift = 229, kRightAlt = 230,
};
// clang-format on
inline constexpr int kKeyCount = 512;

// Gamepad buttons and axes, in SDL game-controller order.
// clang-format off
enum class PadButton : uint8_t {
  kA, kB, kX, kY, kBack, kGuide, kStart, kLeftStick, kRightStick,
  kLeftShoulder, kRightShoulder, kDpadUp, kDpadDown, kDpadLeft, kDpadRight,
};
// clang-format on
inline constexpr int kPadButtonCount = 15;

enum class PadAxis : uint8_t {
  kLeftX,         // -1 left .. +1 right
  kLeftY,         // -1 down .. +1 up (SDL's sign flipped)
  kRightX,        // -1 left .. +1 right
  kRightY,        // -1 down .. +1 up
  kLeftTrigger,   // 0 released .. 1 fully pulled
  kRightTrigger,  // 0 released .. 1 fully pulled
};
inline constexpr int kPadAxisCount = 6;

// How the device is held, and how the screen is laid out. Landscape-left is
// the phone turned a quarter counter-clockwise from portrait (its top to the
// left, home side to the right): the game's usual way.
enum class Orientation : uint8_t {
  kUnknown,
  kPortrait,
  kPortraitUpsideDown,
  kLandscapeLeft,
  kLandscapeRight,
  kFaceUp,
  kFaceDown,
};

enum class PlatformKind : uint8_t { kDesktop, kAndroid, kIos, kWindowsPhone };

const char* PlatformName(PlatformKind p);  // "desktop", "android", "ios", "windowsphone"
// The kind for a command-line name ("android", "ios", "desktop", "windowsphone"); none if unknown.
std::optional<PlatformKind> ParsePlatform(std::string_view name);
const char* OrientationName(Orientation o);

// One digital source of a named axis or button.
struct Control {
  enum class Kind : uint8_t { kKey, kMouseButton, kPadButton };
  Kind kind = Kind::kKey;
  int code = 0;  // a Key, a mouse button (0 left, 1 right, 2 middle), or a PadButton

  static Control Of(Key k) { return {Kind::kKey, static_cast<int>(k)}; }
  static Control Of(PadButton b) { return {Kind::kPadButton, static_cast<int>(b)}; }
  static Control Mouse(int button) { return {Kind::kMouseButton, button}; }
};

// An analogue gamepad axis feeding a named axis.
struct PadAxisBinding {
  PadAxis axis = PadAxis::kLeftX;  // which axis of any connected pad
  float scale = 1.0f;              // multiplier: -1 makes a trigger push towards the negative end
};

// A named axis ("Horizontal"). Digital controls are smoothed; analogue axes
// are read as they are, past the dead zone. The larger magnitude wins.
struct AxisDef {
  std::string name;                     // what GetAxis asks for
  std::vector<Control> positive;        // digital controls pushing towards +1
  std::vector<Control> negative;        // digital controls pushing towards -1
  std::vector<PadAxisBinding> padAxes;  // analogue gamepad axes
  float sensitivity = 3.0f;             // per second: how fast held digital input moves the value towards ±1
  float gravity = 3.0f;                 // per second: how fast the value falls back to 0 once released
  float dead = 0.19f;                   // fraction of full travel: analogue magnitudes below this read 0
  bool snap = true;                     // reversing direction jumps to 0 before moving the other way
  float kick = 0.0f;                    // share of the target a press reaches in its first frame (0..1)
  bool rampPad = false;                 // the pad axes go through the same ramp as the keys
  bool invert = false;                  // negates the hardware value
};

// A named button ("Jump"): down while any of its controls is down.
struct ButtonDef {
  std::string name;               // what GetButton asks for
  std::vector<Control> controls;  // any of these holds the button down
};

// The primary pointer and the keys as a captor (a full-screen overlay of the
// platform) reads them while the game reads nothing.
struct CapturedInput {
  Vec2 pointer{-1.0f, -1.0f};  // pixels, bottom-left origin
  bool held = false;           // the first touch or the left mouse button is down
  bool pressed = false;        // it went down this frame
  bool released = false;       // it went up this frame
  bool back = false;           // escape (the phone's back key) went down this frame
};

}  // namespace kv
