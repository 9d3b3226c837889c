// Named axes and buttons: the built-in definitions, keyboard smoothing, the
// virtual (on-screen) controls and the autopilot's overrides.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/input/input_state.h"

namespace kv {
namespace detail {

// Each frame this code turns keys, mouse buttons, pad controls, virtual controls and overrides
// into one value or switch per name, which the getters read until the next frame.
// UpdateNamedControls must run after the devices are latched, since it samples their state in s_;
// it fills frameAxes in the order hardware, virtual, override, and frameButtons from hardware and
// virtual buttons together. Definitions, registrations and overrides change only the source maps,
// so the getters show them from the next update on. Ramp positions live in each axis's runtime and
// press edges in each Switch, so both carry over between frames.
std::vector<AxisDef> BuiltInAxes() {
  AxisDef h;
  h.name = "Horizontal";
  h.positive = {Control::Of(Key::kRight), Control::Of(Key::kD), Control::Of(PadButton::kDpadRight)};
  h.negative = {Control::Of(Key::kLeft), Control::Of(Key::kA), Control::Of(PadButton::kDpadLeft)};
  h.padAxes = {{PadAxis::kLeftX, 1.0f}};
  // Steering: a tap answers at once, a held key or a pushed stick grows to
  // full in about a quarter of a second, and a release returns in a sixth.
  h.kick = 0.3f;
  // After the kick to 0.3 the remaining 0.7 takes 0.7 / 3 = 0.23 s; a release from 1 takes 1 / 6 =
  // 0.17 s.
  h.sensitivity = 3.0f;
  h.gravity = 6.0f;
  h.rampPad = true;
  // The trigger scales put both pedals on one axis: a left pull of 0.9 counts as -0.9 and beats a
  // right pull of 0.4, because the larger magnitude wins and the two are not summed.
  AxisDef v;
  v.name = "Vertical";
  v.positive = {Control::Of(Key::kUp), Control::Of(Key::kW), Control::Of(PadButton::kDpadUp)};
  v.negative = {Control::Of(Key::kDown), Control::Of(Key::kS), Control::Of(PadButton::kDpadDown)};
  // Throttle on the right trigger, brake on the left, or the stick.
  v.padAxes = {{PadAxis::kLeftY, 1.0f}, {PadAxis::kRightTrigger, 1.0f}, {PadAxis::kLeftTrigger, -1.0f}};
  return {h, v};
}

// Buttons may share a control: one press of pad A drives Fire1, Jump and Submit at once, and pad B
// drives both Fire2 and Cancel.
std::vector<ButtonDef> BuiltInButtons() {
  using C = Control;
  return {
      {"Fire1", {C::Mouse(0), C::Of(Key::kLeftCtrl), C::Of(PadButton::kA)}},
      {"Fire2", {C::Mouse(1), C::Of(Key::kLeftAlt), C::Of(PadButton::kB)}},
      {"Fire3", {C::Mouse(2), C::Of(Key::kLeftShift), C::Of(PadButton::kX)}},
      {"Jump", {C::Of(Key::kSpace), C::Of(PadButton::kA), C::Of(PadButton::kY)}},
      {"Submit", {C::Of(Key::kReturn), C::Of(Key::kKeypadEnter), C::Of(PadButton::kA), C::Of(PadButton::kStart)}},
      {"Cancel", {C::Of(Key::kEscape), C::Of(PadButton::kB)}},
  };
}

// Rescales what lies beyond the dead zone, so the output grows from 0 at its edge instead of
// jumping: with dead = 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. A dead zone of 1 or
// more returns 0 before the divisor could become zero.
float ApplyDeadZone(float v, float dead) {
  const float m = std::abs(v);
  if (m <= dead || dead >= 1.0f) return 0.0f;
  return std::copysign(std::min(1.0f, (m - dead) / (1.0f - dead)), v);
}

// A tie keeps `a`, so the argument order decides between 0.5 and -0.5.
float LargerMagnitude(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

}  // namespace detail

namespace {

using detail::InputState;
using detail::Switch;

// Whether the control is held (or, with wantDown, went down this frame).
// Buttons of pads that are not connected are up.
bool ControlState(const InputState& s, const Control& c, bool wantDown) {
  auto pick = [wantDown](const Switch& sw) { return wantDown ? sw.down : sw.held; };
  switch (c.kind) {
    case Control::Kind::kKey:
      // Code 0 is SDL's unknown scancode, so it never counts as a held key.
      return c.code > 0 && c.code < kKeyCount && pick(s.keys[static_cast<size_t>(c.code)]);
    case Control::Kind::kMouseButton:
      return c.code >= 0 && c.code < 3 && pick(s.mouseButtons[static_cast<size_t>(c.code)]);
    case Control::Kind::kPadButton:
      if (c.code < 0 || c.code >= kPadButtonCount) return false;
      for (const auto& p : s.pads)
        if (pick(p.buttons[static_cast<size_t>(c.code)])) return true;
      return false;
  }
  return false;
}

bool AnyHeld(const InputState& s, const std::vector<Control>& cs) {
  return std::any_of(cs.begin(), cs.end(), [&](const Control& c) { return ControlState(s, c, false); });
}
bool AnyDown(const InputState& s, const std::vector<Control>& cs) {
  return std::any_of(cs.begin(), cs.end(), [&](const Control& c) { return ControlState(s, c, true); });
}

// With several pads the one pushed furthest wins, sign included; with none the result is 0.
float PadAxisValue(const InputState& s, PadAxis a) {
  float v = 0.0f;
  for (const auto& p : s.pads) v = detail::LargerMagnitude(v, p.axes[static_cast<size_t>(a)]);
  return v;
}

// Moves `value` towards `target`: growing, by at least the kick's share of
// the target at once and then at `sensitivity`; shrinking or released, at
// `gravity`; reversing, through 0 first when the definition snaps.
float Ramp(const AxisDef& d, float value, float target, float dt) {
  if (target == 0.0f) return math::MoveTowards(value, 0.0f, d.gravity * dt);
  // Starting from 0 also lets the kick below act on the new side: at 0.8 with target -1 and a kick
  // of 0.3, the value goes straight to -0.3.
  if (d.snap && value * target < 0.0f) value = 0.0f;
  // A stick eased from 1 to 0.5 sinks at `gravity` and stops at 0.5. Without snap, a full reversal
  // from 1 to -1 starts here too, as the magnitudes are equal.
  if (std::abs(target) <= std::abs(value)) return math::MoveTowards(value, target, d.gravity * dt);
  // The kick only lifts a value still below its share. With the steering settings and dt = 1/60, a
  // key pressed from rest gives 0.3 + 3/60 = 0.35 in the first frame and 0.40 in the second.
  if (std::abs(value) < d.kick * std::abs(target)) value = d.kick * target;
  return math::MoveTowards(value, target, d.sensitivity * dt);
}

// One frame of a named axis from the hardware: keys smoothed, pad axes as
// they are or through the same ramp.
detail::AxisValue HardwareAxis(const InputState& s, detail::AxisRuntime& rt, float dt) {
  const AxisDef& d = rt.def;
  // Opposite keys held together cancel to 0, so the axis then sinks back as if released.
  const float target = (AnyHeld(s, d.positive) ? 1.0f : 0.0f) - (AnyHeld(s, d.negative) ? 1.0f : 0.0f);
  rt.smoothed = Ramp(d, rt.smoothed, target, dt);
  float analogueRaw = 0.0f;
  // The scale is applied before the dead zone, so `dead` is measured on the scaled value.
  for (const PadAxisBinding& b : d.padAxes)
    analogueRaw = detail::LargerMagnitude(analogueRaw, detail::ApplyDeadZone(PadAxisValue(s, b.axis) * b.scale, d.dead));
  float analogue = analogueRaw;
  if (d.rampPad) analogue = rt.padSmoothed = Ramp(d, rt.padSmoothed, analogueRaw, dt);
  // The raw half takes the target and the stick before either ramp. On a tie the keys win over the
  // stick.
  detail::AxisValue out{detail::LargerMagnitude(rt.smoothed, analogue), detail::LargerMagnitude(target, analogueRaw)};
  if (d.invert) out = {-out.value, -out.raw};
  // Stored after inversion but before virtual axes and overrides are merged in, so it reflects the
  // hardware alone.
  rt.hardwareRaw = out.raw;
  return out;
}

// Looks in the source maps, not the frame maps, so a name added since the last update reads as 0
// or up without a warning.
bool Known(const InputState& s, std::string_view name, bool axis) {
  if (axis) return s.axes.contains(name) || s.virtualAxes.contains(name) || s.overrides.contains(name);
  return s.buttonDefs.contains(name) || s.virtualButtons.contains(name);
}

void WarnUnknown(InputState& s, std::string_view name, bool axis) {
  if (Known(s, name, axis)) return;
  const std::string what = axis ? "axis" : "button";
  // The kind is part of the key, so a name asked for as both an axis and a button can be logged
  // once for each.
  if (s.warned.emplace(what + " " + std::string(name)).second)
    Log("input: no " + what + " named \"" + std::string(name) + "\"");
}

}  // namespace

void Input::UpdateNamedControls(float dt) {
  InputState& s = *s_;
  // The entries stay from frame to frame (no new keys each frame); names that
  // are gone are dropped, the rest start again from rest.
  for (auto it = s.frameAxes.begin(); it != s.frameAxes.end();) {
    const std::string& name = it->first;
    if (!s.axes.count(name) && !s.virtualAxes.count(name) && !s.overrides.count(name)) {
      it = s.frameAxes.erase(it);
    } else {
      // Without this reset a purely virtual axis would be merged with its own last value below and
      // could never come back down.
      it->second = {};
      ++it;
    }
  }
  for (auto& [name, rt] : s.axes) s.frameAxes[name] = HardwareAxis(s, rt, dt);
  for (const auto& [name, va] : s.virtualAxes) {
    detail::AxisValue& f = s.frameAxes[name];
    f = {detail::LargerMagnitude(f.value, va->GetValue()), detail::LargerMagnitude(f.raw, va->GetValue())};
  }
  // Must come last, since it replaces the merged value. The hardware ramps above still advance
  // under an override, so clearing it resumes from their current position.
  for (const auto& [name, v] : s.overrides) s.frameAxes[name] = {v, v};

  // Virtual buttons latch first, because the merge below reads their held_ and down_ for this
  // frame.
  for (const auto& [name, vb] : s.virtualButtons) {
    Switch own{vb->held_, vb->down_, vb->up_};
    own.Latch(vb->pressed_, vb->TakeTap());
    vb->held_ = own.held;
    vb->down_ = own.down;
    vb->up_ = own.up;
  }
  // try_emplace leaves an existing Switch alone; overwriting it would lose last frame's held
  // state, which the edges depend on.
  for (const auto& [name, def] : s.buttonDefs) s.frameButtons.try_emplace(name);
  for (const auto& [name, vb] : s.virtualButtons) s.frameButtons.try_emplace(name);
  for (auto it = s.frameButtons.begin(); it != s.frameButtons.end();) {
    bool held = false, tapped = false;
    if (const auto d = s.buttonDefs.find(it->first); d != s.buttonDefs.end()) {
      held = AnyHeld(s, d->second.controls);
      tapped = AnyDown(s, d->second.controls);
    }
    if (const auto v = s.virtualButtons.find(it->first); v != s.virtualButtons.end()) {
      held |= v->second->held_;
      tapped |= v->second->down_;
    }
    // `tapped` reports a press that is already over by now, which `held` alone would miss.
    it->second.Latch(held, tapped);
    // A name whose controls are all gone stays one more frame, to report its release.
    const bool idle = !it->second.held && !it->second.up;
    if (idle && !Known(s, it->first, false))
      it = s.frameButtons.erase(it);
    else
      ++it;
  }
}

void Input::DefineAxis(AxisDef def) {
  // The key is copied out first because `def` is moved from in the next statement. Replacing a
  // definition also replaces its runtime, so the ramp position is discarded.
  std::string name = def.name;
  s_->axes[std::move(name)] = detail::AxisRuntime{std::move(def)};
}
void Input::DefineButton(ButtonDef def) {
  std::string name = def.name;
  s_->buttonDefs[std::move(name)] = std::move(def);
}
const AxisDef* Input::FindAxisDef(std::string_view name) const {
  // The pointer refers to the stored definition itself, so a later DefineAxis of the same name
  // changes what it shows.
  const auto it = s_->axes.find(name);
  return it == s_->axes.end() ? nullptr : &it->second.def;
}

float Input::GetAxis(std::string_view name) const {
  if (const auto it = s_->frameAxes.find(name); it != s_->frameAxes.end()) return it->second.value;
  WarnUnknown(*s_, name, true);
  return 0.0f;
}
float Input::GetAxisRaw(std::string_view name) const {
  if (const auto it = s_->frameAxes.find(name); it != s_->frameAxes.end()) return it->second.raw;
  WarnUnknown(*s_, name, true);
  return 0.0f;
}

// Null stands for an unknown name, which the three getters below read as not held and without
// edges.
static const Switch* ButtonSwitch(InputState& s, std::string_view name) {
  if (const auto it = s.frameButtons.find(name); it != s.frameButtons.end()) return &it->second;
  WarnUnknown(s, name, false);
  return nullptr;
}
bool Input::GetButton(std::string_view n) const {
  const Switch* b = ButtonSwitch(*s_, n);
  return b && b->held;
}
bool Input::GetButtonDown(std::string_view n) const {
  const Switch* b = ButtonSwitch(*s_, n);
  return b && b->down;
}
bool Input::GetButtonUp(std::string_view n) const {
  const Switch* b = ButtonSwitch(*s_, n);
  return b && b->up;
}

// ---- virtual controls ----

template <class T>
static std::shared_ptr<T> Register(detail::NameMap<std::shared_ptr<T>>& map, std::string_view name, const char* what) {
  // A second caller gets the same object, so both then feed one control.
  if (const auto it = map.find(name); it != map.end()) {
    Log(std::string("input: a virtual ") + what + " named \"" + std::string(name) + "\" is already registered");
    return it->second;
  }
  auto made = std::make_shared<T>(std::string(name));
  map.emplace(std::string(name), made);
  return made;
}
template <class T>
static std::shared_ptr<T> Reference(const detail::NameMap<std::shared_ptr<T>>& map, std::string_view name) {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}
template <class T>
static void Unregister(detail::NameMap<std::shared_ptr<T>>& map, std::string_view name) {
  // Only the map's share is dropped; a caller still holding the pointer can go on using the
  // object, but it no longer feeds the named control.
  if (const auto it = map.find(name); it != map.end()) map.erase(it);
}

std::shared_ptr<VirtualAxis> Input::RegisterVirtualAxis(std::string_view n) {
  return Register(s_->virtualAxes, n, "axis");
}
void Input::UnRegisterVirtualAxis(std::string_view n) { Unregister(s_->virtualAxes, n); }
bool Input::AxisExists(std::string_view n) const { return s_->virtualAxes.contains(n); }
std::shared_ptr<VirtualAxis> Input::VirtualAxisReference(std::string_view n) const {
  return Reference(s_->virtualAxes, n);
}

std::shared_ptr<VirtualButton> Input::RegisterVirtualButton(std::string_view n) {
  return Register(s_->virtualButtons, n, "button");
}
void Input::UnRegisterVirtualButton(std::string_view n) { Unregister(s_->virtualButtons, n); }
bool Input::ButtonExists(std::string_view n) const { return s_->virtualButtons.contains(n); }
std::shared_ptr<VirtualButton> Input::VirtualButtonReference(std::string_view n) const {
  return Reference(s_->virtualButtons, n);
}

void Input::SetAxis(std::string_view n, float value) {
  auto a = VirtualAxisReference(n);
  (a ? a : RegisterVirtualAxis(n))->Update(value);
}
void Input::SetButtonDown(std::string_view n) {
  auto b = VirtualButtonReference(n);
  (b ? b : RegisterVirtualButton(n))->Pressed();
}
void Input::SetButtonUp(std::string_view n) {
  if (auto b = VirtualButtonReference(n)) b->Released();
}

void Input::SetAxisOverride(std::string_view n, float value) {
  // Finding first avoids building a string when an override is updated again and again.
  if (const auto it = s_->overrides.find(n); it != s_->overrides.end())
    it->second = value;
  else
    s_->overrides.emplace(std::string(n), value);
}
void Input::ClearAxisOverride(std::string_view n) {
  if (const auto it = s_->overrides.find(n); it != s_->overrides.end()) s_->overrides.erase(it);
}

}  // namespace kv
