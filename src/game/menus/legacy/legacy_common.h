// What the classic screens share: the game's level count, how they read the
// level list's unlock keys, and starting a level.
#pragma once

#include <string>

namespace kv {
class World;
}

namespace kelvane::legacy {

// The levels of the build: "level_1", "level_2", ... in the scene list, counted
// up to the first missing number.
int LevelCount(kv::World& world);
// Level 1 always counts as open; any other level is open once the level list
// unlocked it ("Mission-" N = 1). Only reads the store.
bool LevelOpen(kv::World& world, int level);
// Loads the race scene of a level (by its name, "level_" N) and records it
// as the level being played. False when the build has no such scene.
bool StartLevel(kv::World& world, int level);
// The scenes of the classic screens.
inline constexpr const char* kFirstScreen = "FirstScreen";
inline constexpr const char* kLevelScene = "LevelScene";
inline constexpr const char* kCoverFlowScene = "CoverFlow";

}  // namespace kelvane::legacy
