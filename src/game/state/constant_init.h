// Race and app-wide globals, shared by every race and menu script. They keep
// their values across scene loads; Reset() puts back the start-up values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kelvane {

// Where the race stands (Constant_Init::gameState).
namespace GameState {
inline constexpr int32_t kNotStarted = -1;  // start countdown running; bikes do not drive
inline constexpr int32_t kRacing = 0;
inline constexpr int32_t kWon = 1;
inline constexpr int32_t kLost = 2;
inline constexpr int32_t kCrashing = -200;  // rider thrown off
inline constexpr int32_t kCrashed = -100;   // waiting for the player to continue
}  // namespace GameState

struct Constant_Init {
  static inline int32_t lapCount = 1;        // the player's current lap, from 1
  static inline int32_t noOfLaps = 1;        // laps of the race
  static inline int32_t playerPosition = 5;  // the player's place, 1 = leading
  static inline int32_t noOfCars = 5;        // bikes in the race, player included
  static inline float playerDistanceCrossed = 0;                  // world units along the route, over laps
  // The player's progress now (world units from the line; below zero on the
  // grid behind it), which may trail the furthest progress above.
  static inline float playerProgress = 0;
  static inline std::array<float, 4> cPlayerDistanceCrossed{};   // the same per computer rider 0..3
  static inline int32_t gameState = GameState::kNotStarted;
  static inline bool gamePaused = false;
  static inline float inputxacceleration = 1.0f;  // unused
  static inline float TotalTrackLength = 0;       // world units of one lap
  static inline int32_t selectedColor = 3;        // legacy menu bike colour
  static inline int32_t selectedLang = 0;         // language index of the first string set
  static inline float inputYacceleration = 0;     // unused
  static inline int32_t positiontrackerlength = 300;  // pixels of the legacy position bar
  static inline int32_t noOfLevels = 8;               // legacy menu level count
  static inline int32_t maxNoOfLapCount = 6;          // legacy menu lap maximum
  static inline bool IsTouchControls = false;
  static inline int32_t playerCarSpeed = 0;           // shown speed: whole part of 3 x speed, >= 0
  static inline int32_t selectedCharacter = 0;        // legacy menu rider choice
  static inline int32_t accelerationSign = -1;        // +1 or -1 by device orientation
  static inline int32_t SoundOffOn = 0;               // legacy sound switch, 1 = on
  static inline int32_t LevelSelection = 1;           // level being played, from 1
  static inline int32_t SelectLanguage = 0;           // language index of the current strings
  static inline int32_t checkCount = 0;               // bikes past the current knock-out checkpoint
  static inline int32_t checkPointCount = 0;          // bikes knocked out so far
  static inline bool knockOut = false;                // show the knock-out label once
  static inline std::string knockedOutCarName;        // that label's text (empty = none)

  // Puts every field back to its start-up value (tests, a fresh run).
  static void Reset();
};

// Whether a rider `progress` world units into the race is in the last half
// lap of it. The finish volume sits on the start line, which the grid lies
// behind and every lap crosses: only there does it finish the race.
inline bool InLastHalfLap(float progress) {
  return Constant_Init::TotalTrackLength > 0 &&
         progress >= Constant_Init::TotalTrackLength * (static_cast<float>(Constant_Init::noOfLaps) - 0.5f);
}

}  // namespace kelvane
