// The accelerometer: SDL readings to the game's convention, device
// orientation from gravity, and the desktop emulation from the steering input.
// Also the names of platforms and orientations.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/core/math.h"
#include "platform/input/input_state.h"

namespace kv {

namespace {
constexpr float kStandardGravity = 9.80665f;   // m/s² per g
constexpr float kEmulatedTilt = 0.6f;          // g of sideways tilt with the steering fully held
constexpr float kEmulatedTiltTime = 0.25f;     // seconds from level to full tilt
constexpr float kOrientationDominance = 0.7f;  // g: one axis must carry this much gravity to change orientation
}  // namespace

namespace detail {

// SDL reports the reaction to gravity in m/s² (+9.8 up the device when it
// stands upright); we want gravity itself in g, so the sign flips.
Vec3 DeviceGravity(const float ms2[3]) { return Vec3(ms2[0], ms2[1], ms2[2]) / -kStandardGravity; }

// The device frame is the natural portrait one: x to the right edge, y to
// the top edge, z out of the screen. The screen frame turns with the layout:
// in landscape-left the device's top points left, so the screen's right is
// the device's -y and the screen's up is the device's +x.
Vec3 GravityToScreen(Vec3 g, Orientation screen) {
  switch (screen) {
    case Orientation::kPortrait:
      return {g.x, g.y, g.z};
    case Orientation::kPortraitUpsideDown:
      return {-g.x, -g.y, g.z};
    case Orientation::kLandscapeRight:
      return {g.y, -g.x, g.z};
    default:  // landscape-left
      return {-g.y, g.x, g.z};
  }
}

Orientation OrientationFromGravity(Vec3 g, Orientation previous) {
  const float ax = std::abs(g.x), ay = std::abs(g.y), az = std::abs(g.z);
  const float top = std::max({ax, ay, az});
  if (top < kOrientationDominance) return previous;
  if (az == top) return g.z < 0 ? Orientation::kFaceUp : Orientation::kFaceDown;
  if (ay == top) return g.y < 0 ? Orientation::kPortrait : Orientation::kPortraitUpsideDown;
  return g.x < 0 ? Orientation::kLandscapeLeft : Orientation::kLandscapeRight;
}

Vec3 EmulatedAcceleration(float& tiltX, float steer, float dt) {
  const float target = kEmulatedTilt * std::clamp(steer, -1.0f, 1.0f);
  tiltX = math::MoveTowards(tiltX, target, kEmulatedTilt / kEmulatedTiltTime * dt);
  // A phone turned about the screen's normal: gravity stays 1 g, within the screen plane.
  return {tiltX, -std::sqrt(1.0f - tiltX * tiltX), 0.0f};
}

}  // namespace detail

namespace {
constexpr std::array<std::pair<PlatformKind, const char*>, 4> kPlatformNames{{
    {PlatformKind::kDesktop, "desktop"},
    {PlatformKind::kAndroid, "android"},
    {PlatformKind::kIos, "ios"},
    {PlatformKind::kWindowsPhone, "windowsphone"},
}};
}  // namespace

const char* PlatformName(PlatformKind p) {
  for (const auto& [kind, name] : kPlatformNames)
    if (kind == p) return name;
  return "desktop";
}

std::optional<PlatformKind> ParsePlatform(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [kind, n] : kPlatformNames)
    if (lower == n) return kind;
  return std::nullopt;
}

const char* OrientationName(Orientation o) {
  switch (o) {
    case Orientation::kPortrait:
      return "portrait";
    case Orientation::kPortraitUpsideDown:
      return "portrait upside down";
    case Orientation::kLandscapeLeft:
      return "landscape left";
    case Orientation::kLandscapeRight:
      return "landscape right";
    case Orientation::kFaceUp:
      return "face up";
    case Orientation::kFaceDown:
      return "face down";
    case Orientation::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace kv
