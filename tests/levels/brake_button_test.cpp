// The on-screen BRAKE button brakes the bike with the mouse on the desktop
// and with a finger (or the mouse playing one) on a phone, shows that it is
// held, and lets go of the brake with the button.
#include <gtest/gtest.h>

#include "game/state/car_user_control_state.h"
#include "game/state/constant_init.h"
#include "game/vehicles/kit/car_controller.h"
#include "levels/level_fixture.h"
#include "platform/core/game_object.h"
#include "platform/ui/widgets.h"

namespace kvtest {
namespace {

using kelvane::Constant_Init;

struct BrakeCase {
  const char* name;
  kv::PlatformKind platform;
  bool finger;  // a touch; otherwise the mouse's left button
};

class BrakeButton : public LevelTest, public ::testing::WithParamInterface<BrakeCase> {
 protected:
  void Press(bool down) {
    const kv::Vec2 at(world.Find("Overlay/GameplayInterface/BrakeButton")->transform().position());
    if (GetParam().finger) input.InjectTouch(0, down ? kv::TouchPhase::kBegan : kv::TouchPhase::kEnded, at);
    else input.InjectMouse(at, 0, down);
  }
  // Rides straight to cruising speed, then (brake or not) one more second.
  float SpeedAfterASecond(bool brake) {
    input.SetPlatform(GetParam().platform);
    if (opened_) Load("level_1");  // the race again, as Restart gives it
    else Open(1);
    opened_ = true;
    auto* car = Player()->GetComponent<kelvane::CarController>();
    EXPECT_TRUE(TicksUntil([&] { return Racing() && car->CurrentSpeed > car->MaxSpeed * 0.85f; }, 20));
    if (brake) Press(true);
    FramesUntilTime(world.time().time + 1.0);
    return car->CurrentSpeed;
  }
  bool opened_ = false;
};

TEST_P(BrakeButton, HoldingItSlowsTheBikeAndShowsItHeld) {
  const float free = SpeedAfterASecond(false);
  const float braked = SpeedAfterASecond(true);
  EXPECT_LT(braked, free - 5.0f) << "free " << free << ", braked " << braked;
  auto* image = world.Find("Overlay/GameplayInterface/BrakeButton")->GetComponent<kv::Image>();
  const kv::Color rest{0xf0 / 255.0f, 0x3e / 255.0f, 0x3e / 255.0f, 0xe0 / 255.0f};
  EXPECT_GT(image->color.g, rest.g + 0.2f) << "held: the button lights up";
  EXPECT_TRUE(kelvane::CarUserControlState::breakFlag);
  Press(false);
  Frames(2);
  EXPECT_NEAR(image->color.g, rest.g, 0.01f) << "released: back to its colour";
  EXPECT_FALSE(kelvane::CarUserControlState::breakFlag) << "the brake lets go with the button";
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, BrakeButton,
    ::testing::Values(BrakeCase{"DesktopMouse", kv::PlatformKind::kDesktop, false},
                      BrakeCase{"AndroidTouch", kv::PlatformKind::kAndroid, true},
                      BrakeCase{"AndroidMouseAsFinger", kv::PlatformKind::kAndroid, false}),
    [](const ::testing::TestParamInfo<BrakeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kvtest
