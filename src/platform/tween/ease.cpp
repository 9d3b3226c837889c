#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

#include "platform/tween/tweeny_curves.h"

namespace kv {
namespace {

// The tables below are indexed by the enum's value.
constexpr bool ListedInOrder() {
  for (size_t i = 0; i < kAllEases.size(); ++i)
    if (static_cast<size_t>(kAllEases[i]) != i) return false;
  return true;
}
static_assert(ListedInOrder(), "kAllEases must list every ease in the enum's order");

// Spring: 1 - (1 - t) e^(-kDamping t) cos(kAngular t). The (1 - t) factor
// pins the end to exactly 1 at t = 1 however the ringing is tuned; with these
// values the first swing peaks near 1.25 at t = 0.25 and the dip after it
// stays above 0.95.
constexpr float kSpringDamping = 4.0f;                              // 1 / unit of progress
constexpr float kSpringAngular = 3.5f * std::numbers::pi_v<float>;  // radians / unit of progress

float Spring(float t) { return 1.0f - (1.0f - t) * std::exp(-kSpringDamping * t) * std::cos(kSpringAngular * t); }

// The curve as drawn, before the ends are pinned. tweeny's curves map
// (position, start, end); with start 0 and end 1 they give the fraction.
float RawCurve(Ease ease, float t) {
  using E = tweeny::easing;
  switch (ease) {
    case Ease::kLinear:
      return E::linear.run(t, 0.0f, 1.0f);
    case Ease::kOutBack:
      return E::backOut.run(t, 0.0f, 1.0f);
    case Ease::kInBack:
      return E::backIn.run(t, 0.0f, 1.0f);
    case Ease::kInSine:
      return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case Ease::kOutSine:
      return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case Ease::kOutBounce:
      return E::bounceOut.run(t, 0.0f, 1.0f);
    case Ease::kOutElastic:
      return E::elasticOut.run(t, 0.0f, 1.0f);
    case Ease::kSpring:
      return Spring(t);
    case Ease::kInExpo:
      return E::exponentialIn.run(t, 0.0f, 1.0f);
    case Ease::kInOutSine:
      return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
  }
  return t;
}

// Some curves miss their ends by a little (in-expo starts at 2^-10, sines
// land a rounding error off). Each is rescaled so that its own ends map to
// exactly 0 and 1, which keeps it continuous instead of snapping at the ends.
struct Ends {
  float start = 0;  // raw value at t = 0
  float span = 1;   // raw value at t = 1 minus raw value at t = 0
};

const Ends& EndsOf(Ease ease) {
  static const auto table = [] {
    std::array<Ends, kAllEases.size()> t{};
    for (Ease e : kAllEases) {
      const float a = RawCurve(e, 0.0f), b = RawCurve(e, 1.0f);
      t[static_cast<size_t>(e)] = {a, b - a};
    }
    return t;
  }();
  return table[static_cast<size_t>(ease)];
}

}  // namespace

float EaseValue(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  const Ends& ends = EndsOf(ease);
  return (RawCurve(ease, t) - ends.start) / ends.span;
}

std::string_view EaseName(Ease ease) {
  switch (ease) {
    case Ease::kLinear:
      return "Linear";
    case Ease::kOutBack:
      return "OutBack";
    case Ease::kInBack:
      return "InBack";
    case Ease::kInSine:
      return "InSine";
    case Ease::kOutSine:
      return "OutSine";
    case Ease::kOutBounce:
      return "OutBounce";
    case Ease::kOutElastic:
      return "OutElastic";
    case Ease::kSpring:
      return "Spring";
    case Ease::kInExpo:
      return "InExpo";
    case Ease::kInOutSine:
      return "InOutSine";
  }
  return "Unknown";
}

}  // namespace kv
