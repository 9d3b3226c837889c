// The easing curves: exact ends, no snap next to them, and the shape each name promises.
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kvtest {
namespace {

using kv::Ease;

TEST(Ease, EveryCurveIsExactlyZeroAtTheStartAndOneAtTheEndAndClampsOutside) {
  for (Ease e : kv::kAllEases) {
    SCOPED_TRACE(std::string(kv::EaseName(e)));
    EXPECT_EQ(kv::EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(kv::EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(kv::EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(kv::EaseValue(e, 7.0f), 1.0f);
    EXPECT_EQ(kv::EaseValue(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Continuous into its ends: pinning them must not leave a step (in-expo's
    // raw curve starts at 2^-10). Every slope here is under 10 at the ends.
    EXPECT_NEAR(kv::EaseValue(e, 1e-5f), 0.0f, 1e-4f);
    EXPECT_NEAR(kv::EaseValue(e, 1.0f - 1e-5f), 1.0f, 1e-4f);
  }
}

struct Shape {
  Ease ease;
  float lowest, highest;  // expected range of the curve over [0, 1], both ends included
  float midLo, midHi;     // expected range of the value at t = 0.5
};

TEST(Ease, EachCurveHasTheShapeItsNameSays) {
  const Shape shapes[] = {
      {Ease::kLinear, 0.0f, 1.0f, 0.5f, 0.5f},    {Ease::kOutBack, 0.0f, 1.2f, 0.9f, 1.15f},  // overshoots the end
      {Ease::kInBack, -0.2f, 1.0f, -0.15f, 0.0f},                                             // dips under the start
      {Ease::kInSine, 0.0f, 1.0f, 0.25f, 0.35f},  {Ease::kOutSine, 0.0f, 1.0f, 0.65f, 0.75f},
      {Ease::kOutBounce, 0.0f, 1.0f, 0.7f, 0.8f}, {Ease::kOutElastic, 0.0f, 1.5f, 0.95f, 1.05f},
      {Ease::kSpring, 0.0f, 1.35f, 0.9f, 1.1f},   {Ease::kInExpo, 0.0f, 1.0f, 0.0f, 0.05f},
      {Ease::kInOutSine, 0.0f, 1.0f, 0.5f, 0.5f},
  };
  ASSERT_EQ(std::size(shapes), kv::kAllEases.size());
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::string(kv::EaseName(s.ease)));
    float lo = 1, hi = 0;
    for (int i = 0; i <= 1000; ++i) {
      const float v = kv::EaseValue(s.ease, static_cast<float>(i) / 1000.0f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_GE(lo, s.lowest - 1e-6f);
    EXPECT_LE(hi, s.highest + 1e-6f);
    const float mid = kv::EaseValue(s.ease, 0.5f);
    EXPECT_GE(mid, s.midLo - 1e-6f);
    EXPECT_LE(mid, s.midHi + 1e-6f);
    // The curves that promise to go past the end (or under the start) do so clearly.
    if (s.highest > 1.0f) {
      EXPECT_GT(hi, 1.05f);
    }
    if (s.lowest < 0.0f) {
      EXPECT_LT(lo, -0.05f);
    }
  }
}

}  // namespace
}  // namespace kvtest
