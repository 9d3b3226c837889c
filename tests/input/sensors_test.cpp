// The accelerometer: desktop emulation, SDL readings to the screen frame,
// device orientation from gravity.
#include <glm/geometric.hpp>

#include "input/input_fixture.h"
#include "platform/input/input_state.h"

namespace kvtest {
namespace {

using kv::Orientation;
using kv::Vec3;

// One g in m/s². The SDL readings below are multiples of it, so the expected vectors come out in
// plain g.
constexpr float G = 9.80665f;

// Each block starts from the tilt the one before it left behind, so their order matters.
TEST_F(InputTest, DesktopTiltFollowsTheSteeringKeysAndStaysOneG) {
  Frame();
  EXPECT_TRUE(input.accelerometerEmulated());
  EXPECT_EQ(input.acceleration(), Vec3(0, -1, 0));

  input.InjectKey(kv::Key::kRight, true);
  float last = 0.0f;
  // The comparison is strict, so the tilt has to grow in each of the 15 frames: a jump straight to
  // 0.6, or getting there early, fails.
  for (int i = 0; i < 15; ++i) {  // a quarter second
    Frame();
    EXPECT_GT(input.acceleration().x, last);
    last = input.acceleration().x;
  }
  EXPECT_NEAR(input.acceleration().x, 0.6f, 1e-4f);
  EXPECT_NEAR(glm::length(input.acceleration()), 1.0f, 1e-5f);
  // With length 1, x at 0.6 and z at 0, y has to be -sqrt(1 - 0.36) = -0.8.
  EXPECT_LT(input.acceleration().y, -0.75f);
  EXPECT_EQ(input.acceleration().z, 0.0f);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_NEAR(input.acceleration().x, 0.6f, 1e-4f);  // held: stays tilted

  input.InjectKey(kv::Key::kRight, false);
  input.InjectKey(kv::Key::kLeft, true);
  // Twice the frames of the first tilt, because the swing from 0.6 to -0.6 is twice as long.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(input.acceleration().x, -0.6f, 1e-4f);
  input.InjectKey(kv::Key::kLeft, false);
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_NEAR(input.acceleration().x, 0.0f, 1e-4f);

  // The stick tilts in proportion: half right, half the tilt.
  input.InjectGamepadAxis(3, kv::PadAxis::kLeftX, 0.595f);
  for (int i = 0; i < 15; ++i) Frame();
  // Half of the full 0.6. The axis value is not simply multiplied in, which would give 0.595 * 0.6
  // = 0.357.
  EXPECT_NEAR(input.acceleration().x, 0.3f, 1e-4f);
}

TEST_F(InputTest, ARealReadingEndsTheEmulation) {
  input.InjectAccelerometer({0.2f, -0.9f, -0.3f});
  Frame();
  EXPECT_FALSE(input.accelerometerEmulated());
  input.InjectKey(kv::Key::kRight, true);
  for (int i = 0; i < 20; ++i) Frame();
  // Compared exactly: the reading stays in force without being sent again, and it is not scaled to
  // length 1 (its squared length is 0.94).
  EXPECT_EQ(input.acceleration(), Vec3(0.2f, -0.9f, -0.3f));
}

struct SensorCase {
  const char* held;
  float sdl[3];  // what SDL reports, m/s², device frame
  Orientation screen;
  Vec3 want;  // g, screen frame
};

TEST(InputSensors, SdlReadingsTurnIntoGravityInTheScreensFrame) {
  const float s30 = 0.5f, c30 = 0.8660254f;
  const SensorCase cases[] = {
      {"landscape-left, upright", {G, 0, 0}, Orientation::kLandscapeLeft, {0, -1, 0}},
      {"landscape-left, right edge 30 deg down", {c30 * G, s30 * G, 0}, Orientation::kLandscapeLeft, {s30, -c30, 0}},
      {"landscape-right, upright", {-G, 0, 0}, Orientation::kLandscapeRight, {0, -1, 0}},
      {"landscape-right, right edge 30 deg down",
       {-c30 * G, -s30 * G, 0},
       Orientation::kLandscapeRight,
       {s30, -c30, 0}},
      {"portrait, upright", {0, G, 0}, Orientation::kPortrait, {0, -1, 0}},
      {"flat on its back", {0, 0, G}, Orientation::kLandscapeLeft, {0, 0, -1}},
  };
  for (const SensorCase& c : cases) {
    // A resting sensor reads the push that holds it up, so the sign flips on the way to gravity.
    // In the second case {c30 * G, s30 * G, 0} is gravity {-0.866, -0.5, 0} in the device frame,
    // and the landscape-left turn (new x = -y, new y = x) makes it {0.5, -0.866, 0}.
    const Vec3 got = kv::detail::GravityToScreen(kv::detail::DeviceGravity(c.sdl), c.screen);
    EXPECT_NEAR(got.x, c.want.x, 1e-5f) << c.held;
    EXPECT_NEAR(got.y, c.want.y, 1e-5f) << c.held;
    EXPECT_NEAR(got.z, c.want.z, 1e-5f) << c.held;
  }
}

TEST(InputSensors, DeviceOrientationFollowsTheDominantAxisAndHoldsNearABoundary) {
  struct {
    Vec3 g;  // device frame, in g
    // The answer given last time, which breaks near-ties; with kUnknown there is nothing to hold
    // on to and the largest axis decides.
    Orientation previous, want;
  } cases[] = {
      {{0, -1, 0}, Orientation::kUnknown, Orientation::kPortrait},
      {{0, 1, 0}, Orientation::kUnknown, Orientation::kPortraitUpsideDown},
      {{-1, 0, 0}, Orientation::kUnknown, Orientation::kLandscapeLeft},
      {{1, 0, 0}, Orientation::kUnknown, Orientation::kLandscapeRight},
      {{0, 0, -1}, Orientation::kUnknown, Orientation::kFaceUp},
      {{0, 0, 1}, Orientation::kUnknown, Orientation::kFaceDown},
      {{-0.69f, 0, -0.72f}, Orientation::kLandscapeLeft, Orientation::kFaceUp},  // clearly past
      {{-0.68f, 0, -0.68f}, Orientation::kLandscapeLeft, Orientation::kLandscapeLeft},
      {{-0.68f, 0, -0.68f}, Orientation::kFaceUp, Orientation::kFaceUp},
  };
  // The last two cases share one vector with x and z level at -0.68, and each keeps its own
  // previous answer. At 0.69 against 0.72 the lead is enough to switch.
  for (const auto& c : cases)
    EXPECT_EQ(kv::detail::OrientationFromGravity(c.g, c.previous), c.want)
        << kv::OrientationName(c.want) << " from " << kv::OrientationName(c.previous);
}

TEST_F(InputTest, OrientationsAndSettings) {
  EXPECT_EQ(input.screenOrientation(), Orientation::kLandscapeLeft);
  input.SetScreenOrientation(Orientation::kFaceUp);  // not a layout
  EXPECT_EQ(input.screenOrientation(), Orientation::kLandscapeLeft);
  input.SetScreenOrientation(Orientation::kLandscapeRight);
  EXPECT_EQ(input.screenOrientation(), Orientation::kLandscapeRight);

  input.SetDeviceOrientation(Orientation::kFaceDown);
  EXPECT_EQ(input.deviceOrientation(), Orientation::kUnknown);  // an event: next frame
  Frame();
  EXPECT_EQ(input.deviceOrientation(), Orientation::kFaceDown);

  // The mixed-case and lower-case names both parse, and an unknown name gives nullopt, not a
  // default platform.
  EXPECT_EQ(kv::ParsePlatform("Android"), kv::PlatformKind::kAndroid);
  EXPECT_EQ(kv::ParsePlatform("ios"), kv::PlatformKind::kIos);
  EXPECT_EQ(kv::ParsePlatform("desktop"), kv::PlatformKind::kDesktop);
  EXPECT_EQ(kv::ParsePlatform("amiga"), std::nullopt);
  EXPECT_FALSE(input.IsPhone());
  input.SetPlatform(kv::PlatformKind::kWindowsPhone);
  EXPECT_TRUE(input.IsPhone());
}

}  // namespace
}  // namespace kvtest
