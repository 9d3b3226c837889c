// Input's frame: applying the queued events to touches, mouse, keys, pads and
// focus, then latching every control for the frame.
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_state.h"

namespace kv {
namespace {

using detail::Event;
using detail::InputState;
using detail::TouchEvent;

bool IsOver(TouchPhase p) { return p == TouchPhase::kEnded || p == TouchPhase::kCancelled; }

// The pointer is into s.touches and is good only until a touch is added or removed.
Touch* FindTouch(InputState& s, int id) {
  for (Touch& t : s.touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

bool HasCarried(const InputState& s, int id) {
  for (const Event& e : s.carried)
    if (const auto* t = std::get_if<TouchEvent>(&e); t && t->id == id) return true;
  return false;
}

// A touch shows one phase per frame, so an event that would hide a phase the game has not seen yet
// waits in s.carried. A tap that goes down and up within one frame shows kBegan in that frame and
// kEnded in the next, and the frame after that the touch is gone.
void ApplyTouch(InputState& s, const TouchEvent& e) {
  // Keep a finger's events in order once one of them waits for the next frame.
  if (HasCarried(s, e.id)) {
    s.carried.emplace_back(e);
    return;
  }
  Touch* t = FindTouch(s, e.id);
  switch (e.phase) {
    case TouchPhase::kBegan:
    case TouchPhase::kMoved:
      if (!t) {  // a move for a finger we never saw down counts as its start
        s.touches.push_back(Touch{e.id, e.position, Vec2(0.0f), TouchPhase::kBegan});
      } else if (IsOver(t->phase)) {
        // A move for a finger that is already over is dropped; only a new start is worth keeping.
        if (e.phase == TouchPhase::kBegan) s.carried.emplace_back(e);  // the id is reused: next frame
      } else if (e.position != t->position) {
        // Several moves in one frame add up: going from x 10 to 14 and then to 20 leaves a delta
        // of 10.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that began this frame stays kBegan even when it moves, or the game would miss
        // its start. The movement still shows in the delta.
        if (t->phase != TouchPhase::kBegan) t->phase = TouchPhase::kMoved;
      }
      break;
    case TouchPhase::kEnded:
    case TouchPhase::kCancelled:
      // An end for an unknown finger, or a second end for the same one, changes nothing.
      if (!t || IsOver(t->phase)) break;
      if (t->phase == TouchPhase::kBegan) {  // report the start first
        s.carried.emplace_back(e);
        break;
      }
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = e.phase;
      break;
    case TouchPhase::kStationary:
      break;
  }
}

// Only the raw states are cleared here. The latched ones follow in LatchDevices later in the same
// frame, so the releases go the usual way.
void ReleaseEverything(InputState& s) {
  for (auto& k : s.keyRaw) k.on = false;
  for (auto& m : s.mouseRaw) m.on = false;
  for (auto& p : s.pads) {
    for (auto& b : p.raw) b.on = false;
    p.axes.fill(0.0f);
  }
  // The cancels are gathered before they are applied, so that the loop does not walk the touches
  // while ApplyTouch changes them. A touch that began this frame gets its cancel in the next one.
  std::vector<TouchEvent> cancels;
  for (const Touch& t : s.touches)
    if (!IsOver(t.phase)) cancels.push_back({t.fingerId, TouchPhase::kCancelled, t.position});
  for (const TouchEvent& c : cancels) ApplyTouch(s, c);
}

// Adds the pad when the id is new, so axis and button events work without a connect event before
// them. The reference is good only until a pad is added or removed.
detail::Pad& PadFor(InputState& s, int id) {
  for (auto& p : s.pads)
    if (p.id == id) return p;
  s.pads.push_back(detail::Pad{});
  s.pads.back().id = id;
  return s.pads.back();
}

// One queued event, in arrival order.
void Apply(InputState& s, const Event& ev, bool mouseTouch) {
  if (const auto* t = std::get_if<TouchEvent>(&ev)) {
    ApplyTouch(s, *t);
  } else if (const auto* m = std::get_if<detail::MouseEvent>(&ev)) {
    // Read before Set changes it; the old state is needed below to tell a real press or release
    // from a repeated event.
    const bool leftWasDown = s.mouseRaw[0].on;
    // While the left button is down the mouse acts as finger 0. This has to compare with s.mouse
    // before the next line overwrites it.
    if (mouseTouch && leftWasDown && m->position != s.mouse) ApplyTouch(s, {0, TouchPhase::kMoved, m->position});
    s.mouse = m->position;
    // An event with a button outside 0 to 2 moves the pointer and nothing else.
    if (m->button >= 0 && m->button < 3) {
      s.mouseRaw[static_cast<size_t>(m->button)].Set(m->down);
      if (mouseTouch && m->button == 0 && m->down != leftWasDown)
        ApplyTouch(s, {0, m->down ? TouchPhase::kBegan : TouchPhase::kEnded, m->position});
    }
  } else if (const auto* w = std::get_if<detail::WheelEvent>(&ev)) {
    // Adds up all notches of the frame; BeginFrame sets the sum back to zero before the events are
    // applied.
    s.wheel += w->delta;
  } else if (const auto* k = std::get_if<detail::KeyEvent>(&ev)) {
    if (k->code > 0 && k->code < kKeyCount) {
      const size_t i = static_cast<size_t>(k->code);
      s.keyRaw[i].Set(k->down);
      // keyLive mirrors membership in liveKeys, so a code is in the list at most once however many
      // events arrive for it.
      if (!s.keyLive[i]) {
        s.keyLive[i] = true;
        s.liveKeys.push_back(k->code);
      }
    }
  } else if (const auto* pc = std::get_if<detail::PadConnectEvent>(&ev)) {
    const auto it = std::find_if(s.pads.begin(), s.pads.end(), [&](const detail::Pad& p) { return p.id == pc->id; });
    if (pc->connected && it == s.pads.end()) {
      PadFor(s, pc->id);
      Log("input: gamepad " + std::to_string(pc->id) + " connected");
    } else if (!pc->connected && it != s.pads.end()) {
      // Later pads move up one place. Queries take the place in this list and not the id: with ids
      // 4 and 7 connected, pad 1 is id 7, and once 4 is gone it is pad 0.
      s.pads.erase(it);
      Log("input: gamepad " + std::to_string(pc->id) + " disconnected");
    }
  } else if (const auto* pa = std::get_if<detail::PadAxisEvent>(&ev)) {
    PadFor(s, pa->id).axes[static_cast<size_t>(pa->axis)] = std::clamp(pa->value, -1.0f, 1.0f);
  } else if (const auto* pb = std::get_if<detail::PadButtonEvent>(&ev)) {
    PadFor(s, pb->id).raw[static_cast<size_t>(pb->button)].Set(pb->down);
  } else if (const auto* a = std::get_if<detail::AccelEvent>(&ev)) {
    s.accel = a->g;
    // The first real reading ends the emulation in BeginFrame; nothing here sets this back.
    s.sensorSeen = true;
  } else if (const auto* f = std::get_if<detail::FocusEvent>(&ev)) {
    // A repeated focus event is ignored, so the gained and lost flags mark real changes only.
    if (f->focused == s.focused) return;
    s.focused = f->focused;
    if (s.focused) {
      s.focusGained = true;
    } else {
      s.focusLost = true;
      ReleaseEverything(s);  // nothing stays stuck down while the window is away
    }
  } else if (const auto* o = std::get_if<detail::DeviceOrientationEvent>(&ev)) {
    s.deviceOrientation = o->orientation;
  }
}

// Takes the devices' live state into the frame: edges last exactly this frame.
void LatchDevices(InputState& s) {
  s.anyKey = s.anyKeyDown = false;
  // Idle keys latch to idle: only the live ones are looked at.
  for (size_t n = 0; n < s.liveKeys.size();) {
    const size_t i = static_cast<size_t>(s.liveKeys[n]);
    s.keyRaw[i].LatchInto(s.keys[i]);
    const detail::Switch& k = s.keys[i];
    s.anyKey |= k.held;
    s.anyKeyDown |= k.down;
    // A key leaves the list only when it is up and its latched switch shows neither held nor an
    // edge. A key released this frame therefore stays for one more latch, which clears its up
    // flag.
    if (!s.keyRaw[i].on && !k.held && !k.down && !k.up) {
      s.keyLive[i] = false;
      // The last entry fills the gap and n stays where it is, so that the entry moved here is
      // looked at as well.
      s.liveKeys[n] = s.liveKeys.back();
      s.liveKeys.pop_back();
    } else {
      ++n;
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    s.mouseRaw[i].LatchInto(s.mouseButtons[i]);
    s.anyKey |= s.mouseButtons[i].held;
    s.anyKeyDown |= s.mouseButtons[i].down;
  }
  for (auto& p : s.pads)
    for (size_t i = 0; i < p.raw.size(); ++i) p.raw[i].LatchInto(p.buttons[i]);
}

// Hands this frame's pointer and back key to the captor and hides every
// touch, button and key from the game.
void HoldForCaptor(InputState& s) {
  CapturedInput& c = s.capture;
  const Touch* t = s.touches.empty() ? nullptr : &s.touches.front();
  // These are copies, so the raw switches themselves stay as they are. LatchDevices has already
  // run on them, so a press it reported this frame is put back as a tap before the copies are
  // latched for the captor.
  detail::RawSwitch mouse = s.mouseRaw[0], back = s.keyRaw[static_cast<size_t>(Key::kEscape)];
  mouse.tapped |= s.mouseButtons[0].down;
  back.tapped |= s.keys[static_cast<size_t>(Key::kEscape)].down;
  mouse.LatchInto(s.captorMouse);
  back.LatchInto(s.captorBack);
  const detail::Switch& m = s.captorMouse;
  // Mouse and first touch are merged, so either can press, hold or release; further touches are
  // ignored. The pointer follows the touch while there is one and the mouse otherwise.
  c.pressed = m.down || (t && t->phase == TouchPhase::kBegan);
  c.released = m.up || (t && IsOver(t->phase));
  c.held = m.held || (t && !IsOver(t->phase));
  c.pointer = t ? t->position : s.mouse;
  c.back = s.captorBack.down;
  // Must come after the captor's switches are latched, which reads the down flags wiped here. The
  // touches stay in their list, and touchCount hides them by returning 0.
  for (auto& k : s.keys) k = detail::Switch{};
  for (auto& b : s.mouseButtons) b = detail::Switch{};
  s.anyKey = s.anyKeyDown = false;
}

}  // namespace

Input::Input() : s_(std::make_unique<detail::InputState>()) {
  for (AxisDef& a : detail::BuiltInAxes()) DefineAxis(std::move(a));
  for (ButtonDef& b : detail::BuiltInButtons()) DefineButton(std::move(b));
}

Input::~Input() { CloseSdlDevices(); }

// The order matters: old touches and edges are cleared, events are applied, devices are latched,
// and only then does the captor take its share. Named controls are updated last, when the switches
// of a captured frame are already blank.
void Input::BeginFrame(World& world) {
  InputState& s = *s_;
  const Time& time = world.time();
  // Capped so that a long stall does not reach the named controls and the emulated tilt as one
  // huge step.
  const float dt = static_cast<float>(std::min(time.unscaledDeltaTime, time.maximumDeltaTime));
  s.focusLost = s.focusGained = false;

  // Touches reported as over last frame are gone; the rest stand still until moved.
  std::erase_if(s.touches, [](const Touch& t) { return IsOver(t.phase); });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::kStationary;
    t.deltaPosition = Vec2(0.0f);
  }

  std::vector<Event> events;
  // Last frame's leftovers go before the new events. s.carried has to be empty before they are
  // applied, or ApplyTouch would find each finger still waiting and put its events off again
  // without end.
  events.swap(s.carried);
  events.insert(events.end(), s.queue.begin(), s.queue.end());
  s.queue.clear();
  // Asked once, so the whole batch is handled under the same answer.
  const bool mouseTouch = mouseActsAsTouch();
  s.wheel = Vec2(0.0f);
  for (const Event& ev : events) Apply(s, ev, mouseTouch);
  LatchDevices(s);
  if (s.captured) HoldForCaptor(s);
  UpdateNamedControls(dt);
  // Until a sensor has reported, gravity is made up from the raw "Horizontal" axis; without such
  // an axis it counts as 0.
  if (!s.sensorSeen) {
    const auto h = s.axes.find("Horizontal");
    s.accel = detail::EmulatedAcceleration(s.tiltX, h == s.axes.end() ? 0.0f : h->second.hardwareRaw, dt);
  }
}

// ---- touches and mouse ----

int Input::touchCount() const { return s_->captured ? 0 : static_cast<int>(s_->touches.size()); }

void Input::SetCaptured(bool on) {
  // The captor starts from the current state, so a button already held when capture begins is not
  // a new press to it. Calling this again while captured must not reset that state.
  if (on && !s_->captured) {
    s_->captorMouse = s_->mouseButtons[0];
    s_->captorBack = s_->keys[static_cast<size_t>(Key::kEscape)];
  }
  s_->captured = on;
  if (!on) s_->capture = CapturedInput{};
}
bool Input::captured() const { return s_->captured; }
const CapturedInput& Input::capturedInput() const { return s_->capture; }

const Touch& Input::GetTouch(int index) const {
  static const Touch kNone{};
  // touchCount is 0 while captured, so every index is refused then. The touch returned otherwise
  // is a reference into the live list, so do not keep it past the frame.
  if (index < 0 || index >= touchCount()) {
    Log("input: GetTouch(" + std::to_string(index) + ") with " + std::to_string(touchCount()) + " touches");
    return kNone;
  }
  return s_->touches[static_cast<size_t>(index)];
}

void Input::SetSimulateTouchesWithMouse(bool on) { s_->simulateTouches = on; }
bool Input::simulateTouchesWithMouse() const { return s_->simulateTouches; }

Vec2 Input::mousePosition() const { return s_->mouse; }
Vec2 Input::mouseScrollDelta() const { return s_->wheel; }

// Null for a button outside 0 to 2, which the getters below turn into false.
static const detail::Switch* MouseSwitch(const InputState& s, int button) {
  return button >= 0 && button < 3 ? &s.mouseButtons[static_cast<size_t>(button)] : nullptr;
}
bool Input::GetMouseButton(int b) const { return MouseSwitch(*s_, b) && MouseSwitch(*s_, b)->held; }
bool Input::GetMouseButtonDown(int b) const { return MouseSwitch(*s_, b) && MouseSwitch(*s_, b)->down; }
bool Input::GetMouseButtonUp(int b) const { return MouseSwitch(*s_, b) && MouseSwitch(*s_, b)->up; }

// ---- keyboard ----

static const detail::Switch* KeySwitch(const InputState& s, Key k) {
  const int code = static_cast<int>(k);
  return code > 0 && code < kKeyCount ? &s.keys[static_cast<size_t>(code)] : nullptr;
}
bool Input::GetKey(Key k) const { return KeySwitch(*s_, k) && KeySwitch(*s_, k)->held; }
bool Input::GetKeyDown(Key k) const { return KeySwitch(*s_, k) && KeySwitch(*s_, k)->down; }
bool Input::GetKeyUp(Key k) const { return KeySwitch(*s_, k) && KeySwitch(*s_, k)->up; }

static std::optional<Key> NamedKey(InputState& s, std::string_view name) {
  auto k = Input::KeyFromName(name);
  // emplace reports an insertion only the first time, so each unknown name is logged once. The
  // prefix keeps key names apart from other entries in the same set.
  if (!k && s.warned.emplace("key " + std::string(name)).second)
    Log("input: no key named \"" + std::string(name) + "\"");
  return k;
}
bool Input::GetKey(std::string_view n) const {
  auto k = NamedKey(*s_, n);
  return k && GetKey(*k);
}
bool Input::GetKeyDown(std::string_view n) const {
  auto k = NamedKey(*s_, n);
  return k && GetKeyDown(*k);
}
bool Input::GetKeyUp(std::string_view n) const {
  auto k = NamedKey(*s_, n);
  return k && GetKeyUp(*k);
}
bool Input::anyKey() const { return s_->anyKey; }
bool Input::anyKeyDown() const { return s_->anyKeyDown; }

// ---- gamepads ----

int Input::gamepadCount() const { return static_cast<int>(s_->pads.size()); }

// A negative pad combines all pads through LargerMagnitude. An index that matches no pad gives 0.
float Input::GetGamepadAxis(PadAxis axis, int pad) const {
  float v = 0.0f;
  for (int i = 0; i < gamepadCount(); ++i)
    if (pad < 0 || pad == i)
      v = detail::LargerMagnitude(v, s_->pads[static_cast<size_t>(i)].axes[static_cast<size_t>(axis)]);
  return v;
}

template <class F>
static bool AnyPad(const InputState& s, int pad, F&& f) {
  // The negative case is tested first, as the cast would turn -1 into a huge index.
  for (size_t i = 0; i < s.pads.size(); ++i)
    if ((pad < 0 || static_cast<size_t>(pad) == i) && f(s.pads[i])) return true;
  return false;
}
bool Input::GetGamepadButton(PadButton b, int pad) const {
  return AnyPad(*s_, pad, [b](const detail::Pad& p) { return p.buttons[static_cast<size_t>(b)].held; });
}
bool Input::GetGamepadButtonDown(PadButton b, int pad) const {
  return AnyPad(*s_, pad, [b](const detail::Pad& p) { return p.buttons[static_cast<size_t>(b)].down; });
}
bool Input::GetGamepadButtonUp(PadButton b, int pad) const {
  return AnyPad(*s_, pad, [b](const detail::Pad& p) { return p.buttons[static_cast<size_t>(b)].up; });
}

// ---- focus, screen, platform ----

bool Input::hasFocus() const { return s_->focused; }
bool Input::focusLostThisFrame() const { return s_->focusLost; }
bool Input::focusGainedThisFrame() const { return s_->focusGained; }

int Input::screenWidth() const { return s_->width; }
int Input::screenHeight() const { return s_->height; }
void Input::SetScreenSize(int w, int h) {
  // Refused as a whole, so the last size stays in force, for example when a window reports 0 by 0.
  if (w <= 0 || h <= 0) {
    Log("input: screen size " + std::to_string(w) + "x" + std::to_string(h) + " refused");
    return;
  }
  s_->width = w;
  s_->height = h;
}
PlatformKind Input::platform() const { return s_->platform; }
void Input::SetPlatform(PlatformKind p) { s_->platform = p; }
bool Input::IsPhone() const { return s_->platform != PlatformKind::kDesktop; }
int Input::targetFrameRate() const { return s_->targetFrameRate; }
void Input::SetTargetFrameRate(int fps) { s_->targetFrameRate = fps; }
Orientation Input::deviceOrientation() const { return s_->deviceOrientation; }
Orientation Input::screenOrientation() const { return s_->screenOrientation; }
Vec3 Input::acceleration() const { return s_->accel; }
bool Input::accelerometerEmulated() const { return !s_->sensorSeen; }

// ---- injection ----

void Input::InjectTouch(int id, TouchPhase phase, Vec2 p) { s_->queue.emplace_back(TouchEvent{id, phase, p}); }
// Like the other injections, this only queues the event. Nothing shows in the queries until the
// next BeginFrame, which applies the queue in the order it was filled.
void Input::InjectMouse(Vec2 p, int button, bool down) { s_->queue.emplace_back(detail::MouseEvent{p, button, down}); }
void Input::InjectMouseWheel(Vec2 notches) { s_->queue.emplace_back(detail::WheelEvent{notches}); }
void Input::InjectKey(Key k, bool down) { s_->queue.emplace_back(detail::KeyEvent{static_cast<int>(k), down}); }
bool Input::InjectKey(std::string_view name, bool down) {
  // An unknown name queues nothing and returns false.
  const auto k = NamedKey(*s_, name);
  if (k) InjectKey(*k, down);
  return k.has_value();
}
void Input::InjectGamepadConnected(int id, bool c) { s_->queue.emplace_back(detail::PadConnectEvent{id, c}); }
void Input::InjectGamepadAxis(int id, PadAxis a, float v) { s_->queue.emplace_back(detail::PadAxisEvent{id, a, v}); }
void Input::InjectGamepadButton(int id, PadButton b, bool d) {
  s_->queue.emplace_back(detail::PadButtonEvent{id, b, d});
}
void Input::InjectAccelerometer(Vec3 g) { s_->queue.emplace_back(detail::AccelEvent{g}); }
void Input::InjectFocus(bool focused) { s_->queue.emplace_back(detail::FocusEvent{focused}); }
// Queued too, despite its name, so deviceOrientation() changes only with the next BeginFrame.
void Input::SetDeviceOrientation(Orientation o) { s_->queue.emplace_back(detail::DeviceOrientationEvent{o}); }

}  // namespace kv
