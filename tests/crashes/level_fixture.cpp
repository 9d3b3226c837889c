/*
 * Loads level 1 on top of the overlay scene and keeps pointers to the player's bike and its crash
 * and put-back components, so that tests can run the countdown, stage a wall, answer the alert and
 * read the bike's material.
 */
#include "crashes/level_fixture.h"

#include <gtest/gtest.h>

#include "game/race/crash_alert.h"
#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/graphics/components.h"
#include "platform/physics/components.h"
#include "support/wall_ahead.h"

namespace kvtest {

void LevelTest::SetUp() {
  Load("Essential");
  Load("level_1");
  bike = world.Find("PlayerCar");
  ASSERT_NE(bike, nullptr);
  hit = bike->GetComponent<kelvane::HitWalls>();
  respawn = bike->GetComponent<kelvane::RespawnPlayer>();
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(respawn, nullptr);
}

void LevelTest::StartRace() {
  // Gives up after 600 frames; the assertion below then fails, but it leaves only this helper, not
  // the calling test.
  for (int i = 0; i < 60 * 10 && kelvane::Constant_Init::gameState != kelvane::GameState::kRacing; ++i) Frames(1);
  ASSERT_EQ(kelvane::Constant_Init::gameState, kelvane::GameState::kRacing);
}

void LevelTest::Continue() {
  auto* alert = world.FindObjectOfType<kelvane::ButtonHandler>();
  ASSERT_NE(alert, nullptr);
  alert->onContinue();
}

kv::GameObject* LevelTest::WallAhead(float metres) {
  return PutWallAhead(world, bike->transform(), metres);
}

std::string LevelTest::Look() const {
  // A missing car, renderer or material reads as an empty string.
  const auto* r = respawn->Car ? respawn->Car->GetComponent<kv::MeshRenderer>() : nullptr;
  return r && !r->materials.empty() ? r->materials.front() : std::string();
}

}  // namespace kvtest
