// The race's process-wide state, one small holder per concern. Each race
// component derives from its holder, so the scripts keep reading
// `HitWalls::crashSounds` or `Monitor::isKnockOut`; the holders live here so
// one reset reaches them all without knowing the components.
#pragma once

#include <cstdint>

namespace kelvane {

class HitWalls;
class NewFeatures;
class RespawnPlayer;

// Head-to-head finish order (Monitor::oneOnOn_Flag).
namespace OneOnOne {
inline constexpr int32_t kNobody = 0;
inline constexpr int32_t kOpponentFirst = 1;
inline constexpr int32_t kPlayerFirst = 2;
inline constexpr int32_t kLossApplied = 3;
}  // namespace OneOnOne

// The rules of the race being run: knock-out and head-to-head bookkeeping (part of Monitor).
struct RaceRules {
  static inline int32_t totalOpponent = 0;
  static inline int32_t knouckOutOpponent = 0;
  static inline int32_t levelFinishedPointNum = 0;
  static inline int32_t oneOnOn_Flag = 0;
  static inline bool isOneOnOneRace = false;
  static inline bool isKnockOut = false;
  static inline int32_t noOfOppReached = 0;
  static inline bool plrReached = false;
  static void Reset() {
    totalOpponent = knouckOutOpponent = levelFinishedPointNum = 0;
    oneOnOn_Flag = OneOnOne::kNobody;
    isOneOnOneRace = isKnockOut = false;
    noOfOppReached = 0;
    plrReached = false;
  }
};

// The race clock's bonus popup (TimeScript).
struct TimeScriptState {
  static inline bool showAddedTime = false;  // the bonus popup is due or running
  static inline bool increaseTime = false;   // 5 seconds are to be added
  static void Reset() { showAddedTime = increaseTime = false; }
};

// The race clock and jump button switches (TimeGUI, JumpGUI).
struct TimeGUIState {
  static inline bool timeEnable = true;
  static void Reset() { timeEnable = true; }
};
struct JumpGUIState {
  static inline bool jumpEnable = true;
  static void Reset() { jumpEnable = true; }
};

// The player is on the route the right way round (HitWayPoint).
struct HitWayPointState {
  static inline bool OnWay = false;
  static void Reset() { OnWay = false; }
};

// Bikes at the start of the race, player included (VehicleSelection).
struct VehicleSelectionState {
  static inline int32_t totalCars = 0;
  static void Reset() { totalCars = 0; }
};

// The player's crash handler (HitWalls).
struct HitWallsState {
  static inline HitWalls* instance = nullptr;  // the last one created
  static inline bool crashSounds = false;      // a crash sound is due (CrashSound plays and clears it)
  static void Reset() {
    instance = nullptr;
    crashSounds = false;
  }
};

// The old look-back button's crash flag (dummy): true from a player crash
// until the put-back completes; the button ignores presses while it is set.
struct DummyState {
  static inline bool playerGotHit = false;
  static void Reset() { playerGotHit = false; }
};

// The player's put-back (RespawnPlayer).
struct RespawnPlayerState {
  static inline RespawnPlayer* instance = nullptr;  // the last one created
  static void Reset() { instance = nullptr; }
};

// The rider's intro and crash signals (AnimationPlaying).
struct AnimationPlayingState {
  static inline bool startMainCam = false;  // the intro sequence is over; the race camera may take over
  static inline bool signal1 = false;       // read by the crash sound; never set here
  static inline bool signal2 = false;       // read by the crash sound; never set here
  static inline float wmult = 0;            // unused screen width factor
  static inline float hmult = 0;            // unused screen height factor
  static void Reset() {
    startMainCam = signal1 = signal2 = false;
    wmult = hmult = 0;
  }
};

// The race camera's look-back view (CameraControl).
struct CameraControlState {
  static inline bool backCam = false;  // the look-back view is on (copied from the look-back button)
  static void Reset() { backCam = false; }
};

// The level's feature switches (NewFeatures).
struct NewFeaturesState {
  static inline NewFeatures* delegateObj = nullptr;  // the level's instance, set at creation
  static void Reset() { delegateObj = nullptr; }
};

// The player's jump (PlayerJump).
struct PlayerJumpState {
  static inline bool jumpFlag = false;       // a jump (or its landing) is under way
  static inline bool jumpCondition = false;  // jumping is allowed (set by the bike)
  static inline bool jumpButton = false;     // a jump was requested (from the rider's jump press)
  static inline int32_t isJumped = 0;        // 0 idle, 1 start a jump, 2 start the landing
  static void Reset() {
    jumpFlag = jumpCondition = jumpButton = false;
    isJumped = 0;
  }
};

// Every holder above, and the knock-out arrivals and the bike control's flags.
void ResetRaceState();

}  // namespace kelvane
