// The static part of the race monitor: the screen and pop-up status codes,
// the statistics counters of the race and the handle to the live monitor.
// The Monitor component derives from this, so these read Monitor::gameStatus.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/math.h"

namespace kelvane {

class Monitor;

// What the screen shows (Monitor::gameStatus).
namespace GameStatus {
inline constexpr int32_t kIdle = 0;
inline constexpr int32_t kRaceLoaded = 1;
inline constexpr int32_t kCountdown = 2;
inline constexpr int32_t kRacing = 3;
inline constexpr int32_t kPaused = 10;
inline constexpr int32_t kWon = 21;
inline constexpr int32_t kWonResultsShown = 22;
inline constexpr int32_t kLost = 23;
inline constexpr int32_t kLostResultsShown = 24;
inline constexpr int32_t kDoorsClosed = 100;
}  // namespace GameStatus

// Which pop-up is up (Monitor::alertStatus).
namespace AlertStatus {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kLoading = 1;
inline constexpr int32_t kShowFirst = 2;   // request: pop up the first alert
inline constexpr int32_t kFirstUp = 3;
inline constexpr int32_t kShowSecond = 4;  // request: pop up the second alert
inline constexpr int32_t kSecondUp = 5;
}  // namespace AlertStatus

// Head-to-head finish order (Monitor::oneOnOn_Flag).
namespace OneOnOne {
inline constexpr int32_t kNobody = 0;
inline constexpr int32_t kOpponentFirst = 1;
inline constexpr int32_t kPlayerFirst = 2;
inline constexpr int32_t kLossApplied = 3;
}  // namespace OneOnOne

struct MonitorState {
  static inline bool isCreated = false;
  static inline int32_t alertStatus = 0;
  static inline int32_t gameStatus = 0;
  static inline std::string responseHeading;
  static inline std::string responseDescription;
  static inline int32_t prevTimeTaken = 0;   // hundredths of a second
  static inline int32_t timeTaken = 0;       // hundredths of a second
  static inline int32_t lapCount = 0;        // the menu's lap setting
  static inline int32_t isEffectsOn = 0;     // 1 on, 2 off, 0 before the first start
  static inline int32_t isMusicOn = 0;       // 1 on, 2 off
  static inline int32_t playEffect = 0;      // pending explosion sound: 1 centre burst, 2 side bursts
  static inline float skidTime = 0;          // seconds skidding this race
  static inline float numberOneTime = 0;     // seconds in first place this race
  static inline int32_t overtakeCount = 0;
  static inline int32_t currentOvertakesCount = 0;
  static inline int32_t currentEnemiesCrashCount = 0;
  static inline int32_t currentNumberOneSecondsCount = 0;  // milliseconds in first place
  static inline int32_t currentSkidSecondsCount = 0;       // milliseconds of skidding
  static inline int32_t currentCrashCount = 0;
  static inline kv::Vec3 particlePosition{0};
  static inline kv::Quat particleRotation{0, 0, 0, 0};
  static inline bool backCam = false;        // the look-back button is held
  static inline Monitor* delegateObject = nullptr;
  static inline kv::Vec3 particlePosition_l{0};
  static inline kv::Vec3 particlePosition_r{0};
  static inline kv::Quat particleRotation_l{0, 0, 0, 0};
  static inline kv::Quat particleRotation_r{0, 0, 0, 0};
  static inline int32_t totalOpponent = 0;
  static inline int32_t knouckOutOpponent = 0;
  static inline int32_t levelFinishedPointNum = 0;
  static inline std::array<float, 5> arrangedPos{};  // screen heights of the HUD text slots 1..3
  static inline int32_t oneOnOn_Flag = 0;
  static inline bool isOneOnOneRace = false;
  static inline bool isKnockOut = false;
  static inline int32_t noOfOppReached = 0;
  static inline bool plrReached = false;

  static void Reset();
};

}  // namespace kelvane
