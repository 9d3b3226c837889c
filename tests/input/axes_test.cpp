// Named axes: keyboard smoothing, pad dead zones, virtual axes and overrides.
#include "input/input_fixture.h"

namespace kvtest {
namespace {

using kv::Key;
using kv::PadAxis;

constexpr float kStep = 3.0f / 60.0f;     // sensitivity of 3 per second, one 1/60 s frame
constexpr float kKick = 0.3f;             // the steering's first-frame share
constexpr float kReturn = 6.0f / 60.0f;   // the steering's gravity of 6 per second, one frame

class AxisTest : public InputTest {
 protected:
  void Hold(Key k, int frames) {
    input.InjectKey(k, true);
    for (int i = 0; i < frames; ++i) Frame();
    input.InjectKey(k, false);
  }
};

// Steering by key: a press answers in its first frame, grows to full in
// about a quarter of a second and returns in a sixth once released.
TEST_F(AxisTest, KeyboardSteeringAnswersAtOnceRampsToFullAndReturns) {
  input.InjectKey(Key::kRight, true);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), kKick + kStep, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_LT(input.GetAxis("Horizontal"), 1.0f);  // 13 frames: still growing
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);  // full at 14 frames (0.23 s), never past it

  input.InjectKey(Key::kRight, false);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 1.0f - kReturn, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);

  // A 60 ms tap steers a little at once and is gone a few frames after.
  Hold(Key::kD, 4);
  EXPECT_NEAR(input.GetAxis("Horizontal"), kKick + 4 * kStep, 1e-5f);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

TEST_F(AxisTest, OtherAxesRampFromZeroAtTheirSensitivityAndFallUnderGravity) {
  input.InjectKey(Key::kUp, true);
  Frame();
  EXPECT_NEAR(input.GetAxis("Vertical"), kStep, 1e-5f);
  for (int i = 0; i < 25; ++i) Frame();
  EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
  input.InjectKey(Key::kUp, false);
  Frame();
  EXPECT_NEAR(input.GetAxis("Vertical"), 1.0f - kStep, 1e-5f);
}

TEST_F(AxisTest, ReversingSnapsThroughZero) {
  Hold(Key::kD, 30);
  input.InjectKey(Key::kA, true);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), -(kKick + kStep), 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(AxisTest, PadAxesPassTheDeadZoneRescaledAndTheLargerMagnitudeWins) {
  struct {
    PadAxis axis;
    float value;
    const char* name;
    float want;
  } cases[] = {
      {PadAxis::kLeftX, 0.15f, "Horizontal", 0.0f},     {PadAxis::kLeftX, 0.595f, "Horizontal", 0.5f},
      {PadAxis::kLeftX, -1.0f, "Horizontal", -1.0f},    {PadAxis::kLeftY, 0.595f, "Vertical", 0.5f},
      {PadAxis::kRightTrigger, 1.0f, "Vertical", 1.0f}, {PadAxis::kLeftTrigger, 1.0f, "Vertical", -1.0f},
  };
  input.InjectGamepadConnected(2, true);
  for (const auto& c : cases) {
    input.InjectGamepadAxis(2, c.axis, c.value);
    for (int i = 0; i < 20; ++i) Frame();  // past the steering's ramp
    EXPECT_NEAR(input.GetAxis(c.name), c.want, 1e-5f) << c.name << " " << c.value;
    EXPECT_NEAR(input.GetAxisRaw(c.name), c.want, 1e-5f) << c.name << " " << c.value;
    input.InjectGamepadAxis(2, c.axis, 0.0f);
    for (int i = 0; i < 20; ++i) Frame();
  }
  // The stick steers through the same ramp as the keys: its first frame is the kick's share.
  input.InjectGamepadAxis(2, PadAxis::kLeftX, 0.595f);
  Frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f * kKick + kStep, 1e-5f);
  EXPECT_NEAR(input.GetAxisRaw("Horizontal"), 0.5f, 1e-5f);
  input.InjectGamepadAxis(2, PadAxis::kLeftX, 0.0f);
  for (int i = 0; i < 20; ++i) Frame();
  // Stick half up while the key has only started ramping: the stick wins
  // the smoothed value, the key the raw one.
  input.InjectGamepadAxis(2, PadAxis::kLeftY, 0.595f);
  input.InjectKey(Key::kUp, true);
  Frame();
  EXPECT_NEAR(input.GetAxis("Vertical"), 0.5f, 1e-5f);
  EXPECT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(AxisTest, ARegisteredVirtualAxisCountsFromTheNextFrameAndUnregisteringRestoresHardware) {
  auto steer = input.RegisterVirtualAxis("Horizontal");
  EXPECT_TRUE(input.AxisExists("Horizontal"));
  EXPECT_EQ(input.VirtualAxisReference("Horizontal"), steer);
  {
    LogCapture log;
    EXPECT_EQ(input.RegisterVirtualAxis("Horizontal"), steer);  // a second one is refused
    EXPECT_EQ(log.lines().size(), 1u);
  }
  steer->Update(-0.8f);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);  // not before the next frame
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.8f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -0.8f);
  EXPECT_FLOAT_EQ(steer->GetValue(), -0.8f);

  steer->Update(0.4f);
  Hold(Key::kRight, 30);  // the keyboard at full beats the on-screen 0.4
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
  for (int i = 0; i < 25; ++i) Frame();  // released: the hardware falls back to 0
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.4f);

  input.UnRegisterVirtualAxis("Horizontal");
  EXPECT_FALSE(input.AxisExists("Horizontal"));
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
  steer->Update(0.9f);  // the caller's share still works, but nobody listens
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
}

TEST_F(AxisTest, SetAxisMakesAVirtualAxisAndAnOverridePinsEverything) {
  input.SetAxis("Lean", 0.3f);
  EXPECT_TRUE(input.AxisExists("Lean"));
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Lean"), 0.3f);

  input.InjectKey(Key::kRight, true);
  input.SetAxisOverride("Horizontal", -0.25f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.25f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -0.25f);
  input.ClearAxisOverride("Horizontal");
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);  // the key kept ramping underneath
}

TEST_F(AxisTest, UnknownNamesReadZeroAndAreLoggedOnce) {
  Frame();
  LogCapture log;
  EXPECT_EQ(input.GetAxis("Throttle"), 0.0f);
  EXPECT_EQ(input.GetAxisRaw("Throttle"), 0.0f);
  EXPECT_FALSE(input.GetButton("Nitro"));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(AxisTest, DefinedAxesReplaceBuiltIns) {
  kv::AxisDef lean;
  lean.name = "Horizontal";
  lean.positive = {kv::Control::Of(Key::kE)};
  lean.sensitivity = 60.0f;  // full in one frame
  lean.invert = true;
  input.DefineAxis(lean);
  input.InjectKey(Key::kRight, true);
  input.InjectKey(Key::kE, true);
  Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
}

}  // namespace
}  // namespace kvtest
