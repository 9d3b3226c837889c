// The race camera on the real level: the field-of-view rules, the roll with
// the tilt, the shake at speed and the look-back view, driven through the
// bike's flags, the keyboard brake and the accelerometer.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "camera/level_camera_fixture.h"
#include "game/crashes/hit_walls.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "game/vehicles/autopilot.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace kvtest {
namespace {

using kelvane::CameraControl;
using kelvane::CarUserControl;
using kelvane::Constant_Init;
using kelvane::MonitorState;
namespace GameState = kelvane::GameState;

// ---------------------------------------------------------------- during the countdown

// The bike stands still on the grid during the countdown and neither drives
// nor touches its speed flags or the brake flag, so they are set by hand
// here; the race tests below use the real brake key.
struct FovCase {
  const char* name;
  bool cruising, booster, brake;
  float from;  // degrees at the start
  float want;  // degrees where the view comes to rest
};

void PrintTo(const FovCase& c, std::ostream* os) { *os << c.name; }

class FovSettles : public LevelCamera, public ::testing::WithParamInterface<FovCase> {};

TEST_P(FovSettles, FromTheBikesState) {
  const FovCase& c = GetParam();
  LoadLevel();
  cam->fieldOfView = c.from;
  float lowest = c.from, highest = c.from;
  Steps(2.5, [&] {
    bike->fov = c.cruising;
    bike->speedPower = c.booster;
    CarUserControl::breakFlag = c.brake;
    lowest = std::min(lowest, cam->fieldOfView);
    highest = std::max(highest, cam->fieldOfView);
  });
  ASSERT_EQ(Constant_Init::gameState, GameState::kNotStarted);
  EXPECT_NEAR(cam->fieldOfView, c.want, 0.6f);
  // Rates, not targets: the view never runs more than one step past its rest.
  EXPECT_GT(lowest, std::min(c.from, c.want) - 0.6f);
  EXPECT_LT(highest, std::max(c.from, c.want) + 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Camera, FovSettles, ::testing::Values(
    FovCase{"SlowNarrowsTo55", false, false, false, 70, 55},
    FovCase{"SlowLeavesANarrowerViewAlone", false, false, false, 40, 40},
    FovCase{"CruisingWidensTo65", true, false, false, 50, 65},
    FovCase{"CruisingNarrowsTo65", true, false, false, 72, 65},
    FovCase{"BoosterWidensTo75", true, true, false, 60, 75},
    FovCase{"BoosterKeepsAWiderView", true, true, false, 80, 80},
    FovCase{"BrakingAtCruiseStopsAt45", true, false, true, 65, 45},
    FovCase{"BrakingSlowStopsAt45", false, false, true, 65, 45},
    FovCase{"BrakingBeatsTheBooster", true, true, true, 75, 45}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LevelCamera, TheRollFollowsTheSidewaysTilt) {
  LoadLevel();
  auto* tilt = Get<kelvane::RotateCamera>("CameraRig/Main Camera");
  ASSERT_NE(tilt, nullptr);
  for (float x : {0.0f, 0.3f, -0.5f, 0.0f}) {
    SCOPED_TRACE(x);
    input.InjectAccelerometer(kv::Vec3(x, -std::sqrt(1 - x * x), 0));
    Advance(0.5);
    EXPECT_NEAR(tilt->tiltAroundZ, -90 * x, 1e-3f);
    const kv::Vec3 e = control->maincamera->localEulerAngles();
    EXPECT_NEAR(kv::math::DeltaAngle(0, e.z), -90 * x, 0.5f);
    EXPECT_NEAR(kv::math::DeltaAngle(0, e.y), 0, 0.01f) << "no shake while standing";
  }
}

// ---------------------------------------------------------------- racing

TEST_F(LevelCamera, PullAwayThenBrakeAndReleaseAtCruisingSpeed) {
  LoadLevel();
  Advance(kRaceStart - world.time().time);
  // Pulling away widens the view up to 85° once, then it comes back to cruising.
  float peak = 0;
  bool pulled = false;
  Steps(3.0, [&] {
    peak = std::max(peak, cam->fieldOfView);
    pulled = pulled || control->flag;
  });
  EXPECT_TRUE(pulled);
  EXPECT_GT(peak, 83.0f);
  EXPECT_LT(peak, 85.7f);
  EXPECT_FALSE(bike->fovStart) << "the camera ends the pull-away";
  ASSERT_TRUE(bike->fov) << "cruising";
  EXPECT_NEAR(cam->fieldOfView, 65, 0.6f);
  EXPECT_FALSE(control->flag);
  // The shake at cruising speed turns the view by at most a degree.
  float yawLo = 360, yawHi = -360;
  Steps(0.5, [&] {
    const float yaw = kv::math::DeltaAngle(0, control->maincamera->localEulerAngles().y);
    yawLo = std::min(yawLo, yaw);
    yawHi = std::max(yawHi, yaw);
  });
  EXPECT_GE(yawLo, -0.01f);
  EXPECT_LE(yawHi, 1.01f);
  EXPECT_GT(yawHi, yawLo) << "it shakes";

  // Holding the brake narrows to 45° and not below.
  ASSERT_TRUE(input.InjectKey("down", true));
  float lowest = 90;
  Steps(1.5, [&] { lowest = std::min(lowest, cam->fieldOfView); });
  EXPECT_TRUE(CarUserControl::breakFlag);
  EXPECT_GT(lowest, 44.4f);
  EXPECT_NEAR(cam->fieldOfView, 45, 0.6f);
  // Letting go widens back to 65° (the key's axis takes a third of a second to let go).
  ASSERT_TRUE(input.InjectKey("down", false));
  Steps(0.6, [] {});
  EXPECT_GT(cam->fieldOfView, 47.0f);
  EXPECT_LT(cam->fieldOfView, 64.0f) << "a rate, not a jump";
  Steps(1.0, [] {});
  ASSERT_TRUE(bike->fov);
  EXPECT_NEAR(cam->fieldOfView, 65, 0.6f);
}

TEST_F(LevelCamera, TheBoosterHoldsTheViewAt75UntilItEnds) {
  LoadLevel();
  // Never braking (the brake narrows the view on its own) and never thrown
  // off: whatever the boosted bike meets, only the booster works on the view.
  world.Find("PlayerCar")->AddComponent<kelvane::Autopilot>()->cornerGrip = 1e6f;
  Get<kelvane::HitWalls>("PlayerCar")->SetEnabled(false);
  Advance(kRaceStart + 3.0 - world.time().time);
  bike->booster = true;  // a speed pickup
  Steps(1.0, [] {});
  ASSERT_TRUE(bike->speedPower);
  EXPECT_GE(cam->fieldOfView, 75.0f);
  float lowest = 90, highest = 0;
  Steps(6.0, [&] {
    lowest = std::min(lowest, cam->fieldOfView);
    highest = std::max(highest, cam->fieldOfView);
  });
  EXPECT_GE(lowest, 75.0f);
  EXPECT_LT(highest, 75.4f);
  Steps(3.0, [] {});  // the 8 s boost is over
  ASSERT_FALSE(bike->speedPower);
  EXPECT_LT(cam->fieldOfView, 66.0f);
}

// ---------------------------------------------------------------- look-back

TEST_F(LevelCamera, TheRearViewOnlyShowsWhileRacing) {
  LoadLevel();
  MonitorState::backCam = true;  // the look-back button, held from the countdown on
  Advance(2.0);
  EXPECT_TRUE(CameraControl::backCam);
  EXPECT_FALSE(RearShown()) << "not during the countdown";
  Advance(kIntroDone + 0.5 - world.time().time);
  ASSERT_EQ(Constant_Init::gameState, GameState::kRacing);
  EXPECT_TRUE(RearShown());

  MonitorState::backCam = false;
  cam->farClip = 900;
  Ticks(1);
  EXPECT_FALSE(RearShown());
  EXPECT_FALSE(CameraControl::backCam);
  EXPECT_EQ(cam->farClip, CameraControl::kRaceFarClip);

  // Held into a crash or over the finish line, it goes off and stays off.
  struct Case {
    int32_t state;
    bool shown;
  } cases[] = {{GameState::kRacing, true},  {GameState::kCrashing, false}, {GameState::kRacing, true},
               {GameState::kCrashed, false}, {GameState::kRacing, true},  {GameState::kWon, false}};
  MonitorState::backCam = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Constant_Init::gameState = c.state;
    Ticks(2);
    EXPECT_EQ(RearShown(), c.shown);
  }
  Constant_Init::gameState = GameState::kLost;
  MonitorState::backCam = false;
  Ticks(2);
  MonitorState::backCam = true;  // pressed after the finish
  Ticks(2);
  EXPECT_FALSE(RearShown());
}

}  // namespace
}  // namespace kvtest
