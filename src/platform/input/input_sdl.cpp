// The SDL side of Input: events to the queue (window coordinates, top-left
// origin, to screen pixels with the origin bottom-left), game controllers as
// SDL announces them, the accelerometer sensor, key names and the
// orientation hint.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/input_state.h"

namespace kv {

// Our codes are SDL's, so events convert by a cast.
static_assert(static_cast<int>(Key::kA) == SDL_SCANCODE_A && static_cast<int>(Key::kZ) == SDL_SCANCODE_Z);
// The digits run from 1 to 9 and then 0, as in SDL, which is why KeyFromName handles "0" apart.
static_assert(static_cast<int>(Key::k1) == SDL_SCANCODE_1 && static_cast<int>(Key::k0) == SDL_SCANCODE_0);
static_assert(static_cast<int>(Key::kSpace) == SDL_SCANCODE_SPACE &&
              static_cast<int>(Key::kEscape) == SDL_SCANCODE_ESCAPE);
static_assert(static_cast<int>(Key::kReturn) == SDL_SCANCODE_RETURN && static_cast<int>(Key::kF12) == SDL_SCANCODE_F12);
static_assert(static_cast<int>(Key::kRight) == SDL_SCANCODE_RIGHT && static_cast<int>(Key::kUp) == SDL_SCANCODE_UP);
static_assert(static_cast<int>(Key::kKeypadEnter) == SDL_SCANCODE_KP_ENTER);
static_assert(static_cast<int>(Key::kLeftCtrl) == SDL_SCANCODE_LCTRL &&
              static_cast<int>(Key::kRightAlt) == SDL_SCANCODE_RALT);
// Equal sizes mean that each scancode SDL defines has a slot in the key table.
static_assert(kKeyCount == SDL_NUM_SCANCODES);
static_assert(static_cast<int>(PadButton::kA) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(PadButton::kStart) == SDL_CONTROLLER_BUTTON_START);
static_assert(static_cast<int>(PadButton::kDpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
// The D-pad's right button is the last one kept; SDL's higher button numbers are dropped in
// HandleController.
static_assert(kPadButtonCount == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);

namespace {

using detail::InputState;

// Window coordinates to screen pixels: scaled when the window's size differs
// from the screen size (high-DPI), then flipped so y grows upwards.
Vec2 FromWindow(const InputState& s, Uint32 windowId, float x, float y) {
  // The scale stays 1 when the event names no window or the window is gone. Example: in a 640 x
  // 360 window on a 1280 x 720 screen, the event point (100, 50) becomes (200, 720 - 100) = (200,
  // 620).
  float sx = 1.0f, sy = 1.0f;
  if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    // A window without area would otherwise cause a division by zero.
    if (ww > 0 && wh > 0) {
      sx = static_cast<float>(s.width) / static_cast<float>(ww);
      sy = static_cast<float>(s.height) / static_cast<float>(wh);
    }
  }
  return {x * sx, static_cast<float>(s.height) - y * sy};
}

// SDL finger ids can be anything (pointers on iOS); ours are the smallest free numbers.
int FingerId(InputState& s, SDL_FingerID f) {
  // A finger keeps its number until HandleSdlEvent erases it on lift. With fingers 0 and 1 down,
  // lifting 0 frees that number, and the next new finger gets 0 while the other stays 1.
  if (const auto it = s.fingerIds.find(f); it != s.fingerIds.end()) return it->second;
  int id = 0;
  while (std::any_of(s.fingerIds.begin(), s.fingerIds.end(), [id](const auto& p) { return p.second == id; })) ++id;
  s.fingerIds[f] = id;
  return id;
}

// Mapped case by case, as no assertion above ties the PadAxis values to SDL's. An axis without a
// counterpart gives nullopt and its event is dropped.
std::optional<PadAxis> ToPadAxis(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return PadAxis::kLeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return PadAxis::kLeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return PadAxis::kRightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return PadAxis::kRightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return PadAxis::kLeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return PadAxis::kRightTrigger;
    default:
      return std::nullopt;
  }
}

// SDL counts left, middle, right, while ours go left, right, middle, so subtracting one would swap
// the last two. Extra buttons give -1 and are ignored by the caller.
int MouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

void HandleController(InputState& s, const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    // In the added event `which` is a device index, but in the removed event it is the instance
    // id. The pad is therefore opened first and its instance id read from the joystick, so that
    // later events can be matched to it.
    SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
    if (!gc) {
      Log(std::string("input: gamepad cannot be opened: ") + SDL_GetError());
      return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    const bool known = std::any_of(s.controllers.begin(), s.controllers.end(), [id](auto& c) { return c.first == id; });
    if (known) {
      SDL_GameControllerClose(gc);  // drops the extra reference of a second announcement
      return;
    }
    // The list owns the open handle until the pad is removed or CloseSdlDevices runs.
    s.controllers.emplace_back(id, gc);
    s.queue.emplace_back(detail::PadConnectEvent{id, true});
  } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    const int id = e.cdevice.which;
    const auto it = std::find_if(s.controllers.begin(), s.controllers.end(), [id](auto& c) { return c.first == id; });
    if (it != s.controllers.end()) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
      s.controllers.erase(it);
    }
    // Queued even if no handle was found.
    s.queue.emplace_back(detail::PadConnectEvent{id, false});
  } else if (e.type == SDL_CONTROLLERAXISMOTION) {
    const auto axis = ToPadAxis(e.caxis.axis);
    if (!axis) return;
    // SDL's range is -32768 to 32767, so the lowest value would come out just below -1 without the
    // clamp.
    float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
    if (*axis == PadAxis::kLeftY || *axis == PadAxis::kRightY) v = -v;  // SDL's y grows downwards
    s.queue.emplace_back(detail::PadAxisEvent{e.caxis.which, *axis, v});
  } else if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
    // Keeps the cast below within PadButton and the index within the pad's button array.
    if (e.cbutton.button >= kPadButtonCount) return;
    s.queue.emplace_back(detail::PadButtonEvent{e.cbutton.which, static_cast<PadButton>(e.cbutton.button),
                                                e.cbutton.state == SDL_PRESSED});
  }
}

}  // namespace

// Device events are converted here and wait in the queue for BeginFrame, while window size and
// display orientation change the state at once. Positions are scaled with the screen size known
// when the event arrives, so a resize affects only the events handled after it.
void Input::HandleSdlEvent(const SDL_Event& e) {
  InputState& s = *s_;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a touch: we have the touch
      s.queue.emplace_back(detail::MouseEvent{FromWindow(s, e.motion.windowID, e.motion.x, e.motion.y)});
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = MouseButton(e.button.button);
      if (b < 0) return;
      // The press carries its own position, so it lands in the right place even without a motion
      // event before it.
      s.queue.emplace_back(detail::MouseEvent{FromWindow(s, e.button.windowID, e.button.x, e.button.y), b,
                                              e.type == SDL_MOUSEBUTTONDOWN});
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // With flipped ("natural") scrolling SDL reports the opposite sign; the factor restores the
      // convention that y is positive away from the user.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      s.queue.emplace_back(detail::WheelEvent{Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip});
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat sends more key-down events while a key is held; only the real press may enter
      // the queue.
      if (e.key.repeat) return;
      s.queue.emplace_back(detail::KeyEvent{static_cast<int>(e.key.keysym.scancode), e.type == SDL_KEYDOWN});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse: we simulate our own
      const int id = FingerId(s, e.tfinger.fingerId);
      // Finger coordinates are fractions from 0 to 1 of the window, so they need no window scaling
      // as in FromWindow. On a 1280 x 720 screen, (0.25, 0.25) becomes (320, 540).
      const Vec2 p{e.tfinger.x * static_cast<float>(s.width), (1.0f - e.tfinger.y) * static_cast<float>(s.height)};
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::kBegan
                               : e.type == SDL_FINGERUP ? TouchPhase::kEnded
                                                        : TouchPhase::kMoved;
      // Frees the number only after `id` has been read, so the ended event still carries it and
      // the next finger can reuse it.
      if (phase == TouchPhase::kEnded) s.fingerIds.erase(e.tfinger.fingerId);
      s.queue.emplace_back(detail::TouchEvent{id, phase, p});
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      HandleController(s, e);
      return;
    case SDL_SENSORUPDATE: {
      // Readings from other sensors, or any that arrive after CloseSdlDevices, are dropped.
      if (s.accelSensor == nullptr || e.sensor.which != s.accelSensorId) return;
      const Vec3 g = detail::DeviceGravity(e.sensor.data);
      // Uses the screen orientation at the moment of the reading, so a display rotation handled
      // earlier already counts.
      s.queue.emplace_back(detail::AccelEvent{detail::GravityToScreen(g, s.screenOrientation)});
      const Orientation o = detail::OrientationFromGravity(g, s.sensedOrientation);
      // Queued only on a change. The comparison uses sensedOrientation, which is updated right
      // away, so several readings within one frame do not queue the same change twice.
      if (o != s.sensedOrientation) s.queue.emplace_back(detail::DeviceOrientationEvent{o});
      s.sensedOrientation = o;
      return;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        s.queue.emplace_back(detail::FocusEvent{e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED});
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int w = e.window.data1, h = e.window.data2;
        // The event's own size is in window units, which on a high-DPI display are fewer than the
        // pixels; it serves only as a fallback when the window cannot be found.
        if (SDL_Window* win = SDL_GetWindowFromID(e.window.windowID)) SDL_GetWindowSizeInPixels(win, &w, &h);
        SetScreenSize(w, h);
      }
      return;
    case SDL_DISPLAYEVENT:
      if (e.display.event != SDL_DISPLAYEVENT_ORIENTATION) return;
      switch (e.display.data1) {
        case SDL_ORIENTATION_LANDSCAPE:
          s.screenOrientation = Orientation::kLandscapeLeft;
          break;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
          s.screenOrientation = Orientation::kLandscapeRight;
          break;
        case SDL_ORIENTATION_PORTRAIT:
          s.screenOrientation = Orientation::kPortrait;
          break;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
          s.screenOrientation = Orientation::kPortraitUpsideDown;
          break;
        // An unknown orientation keeps the last known layout.
        default:
          break;
      }
      return;
    // On phones, going to the background and coming back are reported to the game as losing and
    // gaining focus.
    case SDL_APP_WILLENTERBACKGROUND:
      s.queue.emplace_back(detail::FocusEvent{false});
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      s.queue.emplace_back(detail::FocusEvent{true});
      return;
    default:
      return;
  }
}

bool Input::OpenSdlDevices() {
  InputState& s = *s_;
  // The platform must be set before this call, since other kinds open nothing. Calling again with
  // a sensor already open returns true without opening a second one.
  if (!IsPhone() || s.accelSensor) return s.accelSensor != nullptr;
  if (!SDL_WasInit(SDL_INIT_SENSOR)) {
    Log("input: SDL sensors are not initialised; the accelerometer is emulated");
    return false;
  }
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    // A sensor that fails to open is passed over and the search goes on; the first accelerometer
    // that opens is used.
    if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
      s.accelSensor = sensor;
      // Sensor events carry the instance id, not the index `i`, so this is what HandleSdlEvent
      // compares.
      s.accelSensorId = SDL_SensorGetInstanceID(sensor);
      Log(std::string("input: accelerometer ") + SDL_SensorGetName(sensor));
      return true;
    }
  }
  Log("input: no accelerometer; it is emulated from the steering input");
  return false;
}

void Input::CloseSdlDevices() {
  InputState& s = *s_;
  // After SDL_Quit the handles are already freed: forget them without closing.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    for (auto& [id, gc] : s.controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(gc));
  s.controllers.clear();
  if (s.accelSensor && SDL_WasInit(SDL_INIT_SENSOR)) SDL_SensorClose(static_cast<SDL_Sensor*>(s.accelSensor));
  // Clearing the handle and id makes a second close harmless and lets OpenSdlDevices open the
  // sensor again.
  s.accelSensor = nullptr;
  s.accelSensorId = -1;
}

void Input::SetScreenOrientation(Orientation o) {
  static constexpr std::pair<Orientation, const char*> kHints[] = {
      {Orientation::kLandscapeLeft, "LandscapeLeft"},
      {Orientation::kLandscapeRight, "LandscapeRight"},
      {Orientation::kPortrait, "Portrait"},
      {Orientation::kPortraitUpsideDown, "PortraitUpsideDown"},
  };
  // The table doubles as the list of accepted layouts: an orientation not found in it reaches the
  // log line and changes nothing.
  for (const auto& [layout, hint] : kHints) {
    if (layout != o) continue;
    // Takes effect at once, so the next accelerometer reading is already turned to the new layout.
    s_->screenOrientation = o;
    if (IsPhone()) SDL_SetHint(SDL_HINT_ORIENTATIONS, hint);
    return;
  }
  Log(std::string("input: ") + OrientationName(o) + " is not a screen orientation");
}

std::optional<Key> Input::KeyFromName(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  // Counts on from the first key of a run, which works because letters, 1 to 9 and F1 to F12 are
  // each consecutive: "c" is kA + 2 and "7" is k1 + 6.
  auto at = [](Key first, int offset) { return static_cast<Key>(static_cast<int>(first) + offset); };
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return at(Key::kA, n[0] - 'a');
  if (n.size() == 1 && n[0] >= '1' && n[0] <= '9') return at(Key::k1, n[0] - '1');
  if (n == "0") return Key::k0;
  if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
    const int f = std::stoi(n.substr(1));
    // A higher number such as "f13" is not next to F12 in SDL's numbering, so it falls through to
    // SDL's own lookup.
    if (f >= 1 && f <= 12) return at(Key::kF1, f - 1);
  }
  // Here "return" is the main key and "enter" the one on the keypad. These names are checked
  // before SDL's, so they win if both know a name.
  static constexpr std::pair<const char*, Key> kNames[] = {
      {"space", Key::kSpace},
      {"escape", Key::kEscape},
      {"return", Key::kReturn},
      {"enter", Key::kKeypadEnter},
      {"backspace", Key::kBackspace},
      {"tab", Key::kTab},
      {"up", Key::kUp},
      {"down", Key::kDown},
      {"left", Key::kLeft},
      {"right", Key::kRight},
      {"left shift", Key::kLeftShift},
      {"right shift", Key::kRightShift},
      {"left ctrl", Key::kLeftCtrl},
      {"right ctrl", Key::kRightCtrl},
      {"left alt", Key::kLeftAlt},
      {"right alt", Key::kRightAlt},
  };
  for (const auto& [keyName, key] : kNames)
    if (n == keyName) return key;
  // SDL's own names ("Keypad Enter", "Home"); its lookup ignores case and needs no SDL_Init.
  const SDL_Scancode sc = SDL_GetScancodeFromName(std::string(name).c_str());
  // The cast is valid because Key uses SDL's scancode numbers, as asserted at the top.
  if (sc != SDL_SCANCODE_UNKNOWN) return static_cast<Key>(sc);
  return std::nullopt;
}

}  // namespace kv
