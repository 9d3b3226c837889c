#include "player_bike/player_bike_fixture.h"

#include <string>
#include <vector>

#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"

namespace kvtest {

void PlayerBikeGround::Reflect(kv::Fields<PlayerBikeGround>& f) {
  f.Add("half", &PlayerBikeGround::half);
  f.Add("cells", &PlayerBikeGround::cells);
}

void PlayerBikeGround::Awake() {
  std::vector<kv::Vec3> v;
  std::vector<uint32_t> idx;
  const float step = 2.0f * half / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) v.emplace_back(-half + step * i, 0.0f, -half + step * j);
  const uint32_t row = static_cast<uint32_t>(cells) + 1;
  for (uint32_t j = 0; j < static_cast<uint32_t>(cells); ++j)
    for (uint32_t i = 0; i < static_cast<uint32_t>(cells); ++i) {
      const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});  // counter-clockwise from above
    }
  GetComponent<kv::MeshCollider>()->SetMesh(std::move(v), std::move(idx));
}

KV_REGISTER_COMPONENT(PlayerBikeGround)

void PlayerBikeTest::SetUp() {
  world.AddSubsystem(&physics);
  world.AddSubsystem(&input);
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

PlayerBikeTest::~PlayerBikeTest() {
  world.RemoveSubsystem(&input);
  world.RemoveSubsystem(&physics);
}

bool PlayerBikeTest::RunUntilSpeed(float speed, double limit) {
  for (double t = 0; t < limit; t += world.time().fixedDeltaTime) {
    Ticks(1);
    if (car->CurrentSpeed >= speed) return true;
  }
  return false;
}

}  // namespace kvtest
