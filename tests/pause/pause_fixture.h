// A race of level 1 under the overlay, with touch input (a phone), taps on
// the scene's buttons by path and a count of interstitial requests.
#pragma once

#include <string>

#include "game/race/button_responder.h"
#include "game/race/monitor.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
#include "platform/input/input.h"
#include "support/game_harness.h"

namespace kvtest {

namespace GameStatus = kelvane::GameStatus;
namespace GameState = kelvane::GameState;
namespace AlertStatus = kelvane::AlertStatus;
using kelvane::Constant_Init;
using kelvane::Monitor;

class PauseTest : public GameTest {
 protected:
  explicit PauseTest(std::unique_ptr<kv::render::Renderer> renderer = nullptr, GameServices with = {.input = true})
      : GameTest(std::move(renderer), with) {
    input.SetPlatform(kv::PlatformKind::kAndroid);
    kelvane::JCBridge::OnLaunchAdInterstitial.Subscribe([this] { ++interstitials; });
  }

  void LoadRace() {
    Load("Essential");
    Load("level_1");
    Frames(1);
  }
  // Rides through the start countdown until the race shows (status 3).
  void RaceOn() {
    for (int i = 0; i < 20 && Monitor::gameStatus != GameStatus::kRacing; ++i) Advance(0.5);
    ASSERT_EQ(Monitor::gameStatus, GameStatus::kRacing);
  }
  kv::Vec2 Centre(const std::string& path) {
    kv::GameObject* o = world.Find(path);
    EXPECT_NE(o, nullptr) << path << " is not shown";
    return o ? kv::Vec2(o->transform().position()) : kv::Vec2(-100);
  }
  void Touch(kv::TouchPhase phase, kv::Vec2 at) {
    input.InjectTouch(1, phase, at);
    Frames(1);
  }
  // A finger down and up on the centre of the object at `path`.
  void Tap(const std::string& path) {
    const kv::Vec2 at = Centre(path);
    Touch(kv::TouchPhase::kBegan, at);
    Touch(kv::TouchPhase::kEnded, at);
  }
  double timeScale() const { return world.time().timeScale; }

  int interstitials = 0;
};

}  // namespace kvtest
