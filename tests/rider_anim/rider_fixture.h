// A headless game with one bike template and the rider statics reset around
// every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/state/constant_init.h"
#include "game/vehicles/player_jump.h"
#include "game/vehicles/rider_animation.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "support/game_harness.h"

namespace kvtest {

class RiderTest : public GameTest {
 protected:
  RiderTest() { ResetRiderStatics(); }
  ~RiderTest() override { ResetRiderStatics(); }

  static void ResetRiderStatics() {
    kelvane::AnimationPlayingState::Reset();
    kelvane::PlayerJumpState::Reset();
  }

  // A bike template; its root holds the Animation with the rider clips.
  kv::GameObject* Bike(const std::string& name = "dirtbike") {
    kv::GameObject* bike = world.Instantiate(world.scenes().FindTemplate(name));
    EXPECT_NE(bike, nullptr) << name;
    EXPECT_NE(bike->GetComponentInChildren<kv::Animation>(), nullptr) << name;
    return bike;
  }
  static kv::Animation& Anim(kv::GameObject* bike) { return *bike->GetComponentInChildren<kv::Animation>(); }

  // The base-layer clip that shows: the playing state of layer 0 with the most
  // weight ("" if none). `settled` is false while more than one plays there.
  static std::string Showing(kv::Animation& anim, bool* settled = nullptr) {
    const kv::AnimationState* best = nullptr;
    int playing = 0;
    for (const auto& s : anim.states()) {
      if (!s->enabled || s->layer != 0) continue;
      ++playing;
      if (!best || s->weight > best->weight) best = s.get();
    }
    if (settled) *settled = playing == 1 && best->weight >= 1.0f;
    return best ? best->name() : std::string();
  }
};

}  // namespace kvtest
