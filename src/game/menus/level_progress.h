// The level list's rules, shared by the strip and the grid: the level count
// (the "level_" scenes of the build, from level_1 on), the first-run
// progress keys, the three display states, the time labels, starting a
// level and the locked-level alert.
#pragma once

#include <string>
#include <vector>

namespace kv {
class Store;
class World;
class Scenes;
}  // namespace kv

namespace kelvane {

// Levels in the build: level_1, level_2, ... up to the first one missing.
int LevelCount(const kv::Scenes& scenes);

// First run ("Mission-1" reads 0): every level's keys at 0, "SelectedLevel"
// 1, then "Mission-1" 1. A "SelectedLevel" of 0 becomes 1.
void LevelListDefaults(kv::Store& store, int count);

enum class LevelLook { kUnlocked, kLocked, kUnrevealed };

struct LevelStates {
  std::vector<LevelLook> looks;  // element 0 is level 1
  int highestUnlocked = 0;
};
LevelStates ReadLevelStates(kv::Store& store, int count);

// "Best Time: 01:05:43" for an unlocked level (in the chosen language),
// "Locked." otherwise; `grid` writes the grid's " 01:05:43".
std::string LevelTimeLabel(kv::Store& store, int level, LevelLook look, bool grid);

// Loading screen, "SelectedLevel" = n, Constant_Init::LevelSelection = n, load "level_" n.
void StartLevel(kv::World& world, int n);

// The locked (n <= highest + 2) or unrevealed alert for level n.
void RaiseLockedAlert(int n, int highestUnlocked);

}  // namespace kelvane
