// The race camera on the real "level_1" scene: physics and input running,
// the player's bike, its race camera and the rear-view camera at hand.
#pragma once

#include <memory>

#include "game/camera/camera_control.h"
#include "game/vehicles/car_user_control.h"
#include "platform/graphics/components.h"
#include "support/game_harness.h"

namespace kvtest {

class LevelCamera : public RaceTest {
 protected:
  explicit LevelCamera(std::unique_ptr<kv::render::Renderer> renderer = nullptr) : RaceTest(std::move(renderer)) {}
  void LoadLevel() {
    Load("level_1");
    control = Get<kelvane::CameraControl>("CameraRig/Main Camera");
    ASSERT_NE(control, nullptr);
    bike = Get<kelvane::CarUserControl>("PlayerCar");
    ASSERT_NE(bike, nullptr);
    Frames(1);  // started: the race camera has its camera
    cam = control->mainCamera();
    ASSERT_NE(cam, nullptr);
  }
  bool RearShown() const { return control->rearcamera && control->rearcamera->gameObject().activeSelf(); }
  // Runs whole fixed steps for `seconds`, calling `each` after every step.
  template <class F>
  void Steps(double seconds, F each) {
    const int n = static_cast<int>(seconds / world.time().fixedDeltaTime + 0.5);
    for (int i = 0; i < n; ++i) {
      Ticks(1);
      each();
    }
  }
  // The countdown ends at 5 s and the intro cameras hand over at 5.8 s.
  static constexpr double kRaceStart = 5.0;
  static constexpr double kIntroDone = 5.8;

  kelvane::CameraControl* control = nullptr;
  kelvane::CarUserControl* bike = nullptr;
  kv::Camera* cam = nullptr;
};

}  // namespace kvtest
