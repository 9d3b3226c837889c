#include "game/vehicles/steering_feel.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {
constexpr float kSlowest = 1.0f;  // world units per second below which the share is not cut
constexpr float kDegrees = 57.2957795f;
}  // namespace

float SpeedSteerShare(float speed, float lockDegrees, float wheelBase, float pull) {
  const float v = std::abs(speed);
  if (v < kSlowest || lockDegrees <= 0 || wheelBase <= 0 || pull <= 0) return 1.0f;
  const float wanted = std::atan(wheelBase * pull / (v * v)) * kDegrees;  // degrees of wheel for that bend
  return std::clamp(wanted / lockDegrees, 0.0f, 1.0f);
}

float YawAssist(float speed, float yawRate, float pull, float rate) {
  const float v = std::abs(speed);
  if (v < kSlowest || pull <= 0) return 0.0f;
  const float most = pull / v;  // radians per second of the tightest allowed turn
  const float excess = std::abs(yawRate) - most;
  if (excess <= 0) return 0.0f;
  return -std::copysign(excess * rate, yawRate);
}

}  // namespace kelvane
