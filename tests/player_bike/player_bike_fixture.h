// The player's bike on a flat test track (content/scenes/player_track.json):
// a triangle-mesh ground tagged "Ground", the bike "PlayerCar" with its
// Rigidbody, wheels, CarController and CarUserControl, and the start and
// finish banners with their Finish switch. Headless, with physics and input.
#pragma once

#include <cstdint>

#include "game/vehicles/car_user_control.h"
#include "game/vehicles/kit/car_controller.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "support/game_harness.h"

namespace kvtest {

// Gives its object's MeshCollider a flat square grid at height 0.
class PlayerBikeGround : public kv::Component {
  KV_COMPONENT(PlayerBikeGround)
 public:
  float half = 100;    // metres from the centre to each edge
  int32_t cells = 10;  // quads along each edge
  static void Reflect(kv::Fields<PlayerBikeGround>& f);
  void Awake() override;
};

class PlayerBikeTest : public GameTest {
 protected:
  PlayerBikeTest() : GameTest(nullptr, kRaceServices) {}
  void SetUp() override;
  ~PlayerBikeTest() override;

  // Whole fixed steps for `seconds` of game time.
  void RunFor(double seconds) { Ticks(static_cast<int>(seconds / world.time().fixedDeltaTime + 0.5)); }
  // Runs steps until the bike's speed reaches `speed` (world units per second) or `limit` seconds pass.
  bool RunUntilSpeed(float speed, double limit);

  kv::GameObject* bike = nullptr;
  kelvane::CarController* car = nullptr;
  kelvane::CarUserControl* control = nullptr;
};

}  // namespace kvtest
