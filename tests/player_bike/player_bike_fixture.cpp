/*
 * Builds the ground's collision mesh when its component awakes, and readies a race around the
 * player's bike before each test. SetUp writes the static race state, loads the scene and caches
 * pointers into it. RunUntilSpeed then reads the cached controller, so it needs a SetUp that
 * succeeded.
 */
#include "player_bike/player_bike_fixture.h"

#include <string>
#include <vector>

#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "scenarios/flat_ground.h"
#include "platform/physics/components.h"

namespace kvtest {

void PlayerBikeGround::Reflect(kv::Fields<PlayerBikeGround>& f) {
  f.Add("half", &PlayerBikeGround::half);
  f.Add("cells", &PlayerBikeGround::cells);
}

void PlayerBikeGround::Awake() {
  kvscenario::GridMesh g = kvscenario::FlatGrid(half, cells);
  GetComponent<kv::MeshCollider>()->SetMesh(std::move(g.positions), std::move(g.indices));
}

KV_REGISTER_COMPONENT(PlayerBikeGround)

void PlayerBikeTest::SetUp() {
  kelvane::Constant_Init::gameState = kelvane::GameState::kRacing;
  kelvane::Constant_Init::TotalTrackLength = 1000;
  kelvane::Constant_Init::noOfLaps = 1;
  kelvane::Constant_Init::lapCount = 1;
  kelvane::Constant_Init::playerPosition = 1;
  ASSERT_TRUE(world.scenes().SetContentRoot(std::string(KELVANE_SOURCE_DIR) + "/tests/player_bike/content"));
  Load("player_track");
  bike = world.Find("PlayerCar");
  ASSERT_NE(bike, nullptr);
  car = bike->GetComponent<kelvane::CarController>();
  control = bike->GetComponent<kelvane::CarUserControl>();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(control, nullptr);
}

PlayerBikeTest::~PlayerBikeTest() = default;

bool PlayerBikeTest::RunUntilSpeed(float speed, double limit) {
  // Speed is checked after each step, so a limit of 0 returns false without stepping, even if the
  // bike is already fast enough.
  for (double t = 0; t < limit; t += world.time().fixedDeltaTime) {
    Ticks(1);
    if (car->CurrentSpeed >= speed) return true;
  }
  return false;
}

}  // namespace kvtest
