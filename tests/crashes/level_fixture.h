// Level 1 as the game runs it, headless: the overlay scene, then the level
// with its track, riders and race set-up, with physics and input.
#pragma once

#include "game/crashes/hit_walls.h"
#include "game/crashes/respawn_player.h"
#include "support/game_harness.h"

namespace kv {
class Rigidbody;
}

namespace kvtest {

class LevelTest : public RaceTest {
 protected:
  void SetUp() override;

  // Runs the countdown until the race is on (the race state 0).
  void StartRace();
  // The continue button of the level's crash alert.
  void Continue();
  // A static "SideWalls" box across the road just ahead of the bike, for a real contact.
  kv::GameObject* WallAhead(float metres);
  // The bike's material in the first slot of its body.
  std::string Look() const;

  kv::GameObject* bike = nullptr;
  kelvane::HitWalls* hit = nullptr;
  kelvane::RespawnPlayer* respawn = nullptr;
};

}  // namespace kvtest
