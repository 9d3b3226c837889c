// What the screen shows, as process-wide state: the race monitor's status
// codes and pop-up texts, the HUD slots and the confetti spawn points (part
// of Monitor), and the menus' own holders. Each component derives from its
// holder, so the scripts keep their names (`Monitor::gameStatus`).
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

// The race screen's status machine and the handle to the live monitor.
struct ScreenStatus {
  static inline bool isCreated = false;
  static inline Monitor* delegateObject = nullptr;
  static inline int32_t alertStatus = AlertStatus::kNone;
  static inline int32_t gameStatus = GameStatus::kIdle;
  static inline std::string responseHeading;
  static inline std::string responseDescription;
  static inline std::array<float, 5> arrangedPos{};  // screen heights of the HUD text slots 1..3
  static inline bool backCam = false;                 // the look-back button is held
  static inline int32_t playEffect = 0;               // pending explosion sound: 1 centre burst, 2 side bursts
  static void Reset() {
    isCreated = false;
    delegateObject = nullptr;
    alertStatus = AlertStatus::kNone;
    gameStatus = GameStatus::kIdle;
    responseHeading.clear();
    responseDescription.clear();
    arrangedPos = {};
    backCam = false;
    playEffect = 0;
  }
};

// Where the win confetti bursts: filled by the spawn point markers.
struct ParticlePoses {
  static inline kv::Vec3 particlePosition{0};
  static inline kv::Quat particleRotation{0, 0, 0, 0};
  static inline kv::Vec3 particlePosition_l{0};
  static inline kv::Vec3 particlePosition_r{0};
  static inline kv::Quat particleRotation_l{0, 0, 0, 0};
  static inline kv::Quat particleRotation_r{0, 0, 0, 0};
  static void Reset() {
    particlePosition = particlePosition_l = particlePosition_r = kv::Vec3(0);
    particleRotation = particleRotation_l = particleRotation_r = kv::Quat(0, 0, 0, 0);
  }
};

// Every screen holder.
void ResetScreenState();

}  // namespace kelvane
