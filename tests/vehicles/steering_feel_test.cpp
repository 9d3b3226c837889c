// The player's steering at speed: full lock asks for a bend of a set
// sideways pull, and the yaw assist only brakes a turn beyond its own pull.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/steering_feel.h"

namespace kvtest {
namespace {

using kelvane::SpeedSteerShare;
using kelvane::YawAssist;

constexpr float kWheelBase = 1.32f;  // metres, the level bikes

// The kit's lock falls from 24 degrees at rest to 3.5 at a top speed of 35.
float Lock(float v) { return 24.0f + (3.5f - 24.0f) * std::fmin(v / 35.0f, 1.0f); }

TEST(SteeringFeel, FullLockAsksForTheBendOfThePullAndNeverMoreThanTheKitsLock) {
  struct {
    float speed, pull;
  } cases[] = {{8, 18}, {15, 18}, {23, 18}, {35, 12}, {35, 30}};
  for (const auto& c : cases) {
    const float share = SpeedSteerShare(c.speed, Lock(c.speed), kWheelBase, c.pull);
    ASSERT_GT(share, 0.0f);
    ASSERT_LE(share, 1.0f);
    const float wheel = share * Lock(c.speed) * 3.14159265f / 180.0f;
    const float radius = kWheelBase / std::tan(wheel);
    if (share < 1.0f) EXPECT_NEAR(c.speed * c.speed / radius, c.pull, 0.01f * c.pull) << c.speed;
    else EXPECT_LE(c.speed * c.speed / radius, c.pull) << c.speed;  // slow: the kit's own lock is gentler
  }
  // At a standstill, or without a wheel base, the kit's lock is left whole.
  EXPECT_EQ(SpeedSteerShare(0, Lock(0), kWheelBase, 18), 1.0f);
  EXPECT_EQ(SpeedSteerShare(30, Lock(30), 0, 18), 1.0f);
  // Faster, less wheel angle.
  EXPECT_LT(SpeedSteerShare(35, Lock(35), kWheelBase, 18) * Lock(35),
            SpeedSteerShare(25, Lock(25), kWheelBase, 18) * Lock(25));
}

TEST(SteeringFeel, TheAssistBrakesOnlyATurnBeyondItsPullAndAgainstIt) {
  // At 20 m/s a pull of 24 allows 1.2 rad/s of yaw.
  EXPECT_EQ(YawAssist(20, 1.1f, 24, 100), 0.0f);
  EXPECT_EQ(YawAssist(20, -1.2f, 24, 100), 0.0f);
  EXPECT_NEAR(YawAssist(20, 1.5f, 24, 100), -30.0f, 1e-3f);  // 0.3 rad/s too much, taken off at 100/s
  EXPECT_NEAR(YawAssist(20, -1.5f, 24, 100), 30.0f, 1e-3f);
  EXPECT_EQ(YawAssist(0.5f, 3.0f, 24, 100), 0.0f);  // standing: nothing to assist
}

}  // namespace
}  // namespace kvtest
