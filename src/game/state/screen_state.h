// What the screen shows, as process-wide state: the race monitor's status
// codes and pop-up texts, the HUD slots and the confetti spawn points (part
// of Monitor), and the menus' own holders. Each component derives from its
// holder, so the scripts keep their names (`Monitor::gameStatus`).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace kelvane {

class FlowView;
class Monitor;
class firstscreenbuttonlistner;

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

// A touch button family's shared press state (one per listener class).
template <class Family>
struct HeldButtonState {
  static inline int32_t heldStatus = 0;         // cleared at start-up, otherwise not read
  static inline int32_t globalHeldStatus = 0;   // cleared at start-up, otherwise not read
  static inline int32_t isSomeoneSelected = 0;  // a press began on some button of this family
  static void Reset() { heldStatus = globalHeldStatus = isSomeoneSelected = 0; }
};
using ButtonListenerState = HeldButtonState<struct TintingListenerFamily>;  // ButtonListener
using KitButtonListenerState = HeldButtonState<struct KitListenerFamily>;   // kit::ButtonListener
using AkButtonListenerState = HeldButtonState<struct AkListenerFamily>;     // AkButtonListener

// The classic screens' size factors (AdjustGUI).
struct AdjustGUIState {
  static inline float wmult = 0;
  static inline float hmult = 0;
  static void Reset() { wmult = hmult = 0; }
};

// The classic menu's picks (SelectAeraScript, LevelOpeningScript, ChangeScene, HelpScreen).
struct SelectAeraScriptState {
  static inline int32_t selectedArea = 1;  // the area last pressed
  static void Reset() { selectedArea = 1; }
};
struct LevelOpeningScriptState {
  static inline int32_t setvalue = 0;  // the scene-index offset of the area last pressed
  static inline int32_t Level = 1;     // the level number last opened
  static void Reset() {
    setvalue = 0;
    Level = 1;
  }
};
struct ChangeSceneState {
  static inline int32_t sceneNumber = 5;
  static void Reset() { sceneNumber = 5; }
};
struct HelpScreenState {
  static inline bool shownThisRun = false;
  static void Reset() { shownThisRun = false; }
};

// The classic level carousel (FlowView).
struct FlowViewState {
  static inline FlowView* instance = nullptr;
  // Entry N (1 .. the level count, at least 40) holds level N's lock value.
  static inline std::vector<int32_t> LockingArray;
  static void Reset() {
    instance = nullptr;
    LockingArray.clear();
  }
};

// The classic main menu (firstscreenbuttonlistner).
struct FirstScreenState {
  static inline bool isFirstTime = true;  // the splash has not been shown yet this run
  static inline int32_t selectedLevel = 0;
  static inline std::vector<std::string> levelnamearray{"level1", "level2", "level3", "level4",
                                                        "level5", "level6", "level7", "level8"};
  static inline std::vector<std::string> moreAppURL;  // store links, one per more-apps picture
  static inline firstscreenbuttonlistner* instance = nullptr;
  static void Reset() {
    isFirstTime = true;
    selectedLevel = 0;
    levelnamearray = {"level1", "level2", "level3", "level4", "level5", "level6", "level7", "level8"};
    moreAppURL.clear();
    instance = nullptr;
  }
};

// Every screen holder.
void ResetScreenState();

}  // namespace kelvane
