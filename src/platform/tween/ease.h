// Easing curves by name. Every curve maps progress t in [0, 1] to an eased
// fraction that is exactly 0 at t = 0 and exactly 1 at t = 1; in between,
// back, elastic and spring curves go past 1 (or below 0) on purpose.
#pragma once

#include <array>
#include <string_view>

namespace kv {

enum class Ease {
  kLinear,
  kOutBack,  // overshoots the end, then settles back onto it
  kInBack,   // pulls back below the start first, then goes
  kInSine,
  kOutSine,
  kOutBounce,   // lands and bounces a few times, each smaller
  kOutElastic,  // overshoots and rings around the end
  kSpring,      // a damped spring: fast rise, about 25 % overshoot, a smaller dip, settles
  kInExpo,
  kInOutSine,
};

inline constexpr std::array<Ease, 10> kAllEases = {
    Ease::kLinear,    Ease::kOutBack,    Ease::kInBack, Ease::kInSine, Ease::kOutSine,
    Ease::kOutBounce, Ease::kOutElastic, Ease::kSpring, Ease::kInExpo, Ease::kInOutSine,
};

// The eased fraction at progress t. t is clamped to [0, 1] (NaN counts as 0).
float EaseValue(Ease ease, float t);

// "OutBack", "Spring", ...: for log lines and test names.
std::string_view EaseName(Ease ease);

}  // namespace kv
