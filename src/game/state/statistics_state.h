// The race's statistics counters (part of Monitor): reset when a race scene
// starts, added to the stored totals when the race ends.
#pragma once

#include <cstdint>

namespace kelvane {

struct RaceStatistics {
  static inline int32_t prevTimeTaken = 0;  // hundredths of a second
  static inline int32_t timeTaken = 0;      // hundredths of a second
  static inline float skidTime = 0;         // seconds skidding this race
  static inline float numberOneTime = 0;    // seconds in first place this race
  static inline int32_t overtakeCount = 0;
  static inline int32_t currentOvertakesCount = 0;
  static inline int32_t currentEnemiesCrashCount = 0;
  static inline int32_t currentNumberOneSecondsCount = 0;  // milliseconds in first place
  static inline int32_t currentSkidSecondsCount = 0;       // milliseconds of skidding
  static inline int32_t currentCrashCount = 0;
  static void Reset() {
    prevTimeTaken = timeTaken = 0;
    skidTime = numberOneTime = 0;
    overtakeCount = currentOvertakesCount = currentEnemiesCrashCount = 0;
    currentNumberOneSecondsCount = currentSkidSecondsCount = currentCrashCount = 0;
  }
};

inline void ResetStatisticsState() { RaceStatistics::Reset(); }

}  // namespace kelvane
