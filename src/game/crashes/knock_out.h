// The knock-out rules, over the arrivals of KnockOutState. At each checkpoint
// the last of the riders still in the race to reach it is out:
//   - every opponent still in got there before the player: the player is out
//     (race state 2, "You Are Knocked Out"), without waiting for the player;
//   - two riders left and the player got there first: won ("You Won");
//   - everyone still in has arrived: the last, a computer rider, is out (its
//     object destroyed, the volume untagged), and the next checkpoint is
//     looked at at once (its arrivals may already be complete).
// The player's own fate is applied only while the race runs: a checkpoint
// reached while crashed counts as reached and decides once the rider races
// again.
#pragma once

#include <cstdint>

namespace kv {
class GameObject;
class World;
}  // namespace kv

namespace kelvane {

// Rider `rider` (KnockOutState::kPlayer or 0..3) entered "CheckPoint" `volume`.
void KnockOutArrive(kv::World& world, int32_t rider, const kv::GameObject& volume);
// Applies what the arrivals so far decide.
void KnockOutDecide(kv::World& world);

}  // namespace kelvane
