/*
 * Puts the race monitor's shared values back to blank: flags off, counters at zero, texts empty.
 */
#include "game/state/monitor_state.h"

namespace kelvane {

void MonitorState::Reset() {
  isCreated = false;
  alertStatus = 0;
  gameStatus = 0;
  responseHeading.clear();
  responseDescription.clear();
  prevTimeTaken = 0;
  timeTaken = 0;
  lapCount = 0;
  isEffectsOn = 0;
  isMusicOn = 0;
  playEffect = 0;
  skidTime = 0;
  numberOneTime = 0;
  // Only the values in memory are cleared; totals already written to the store stay there.
  overtakeCount = 0;
  currentOvertakesCount = 0;
  currentEnemiesCrashCount = 0;
  currentNumberOneSecondsCount = 0;
  currentSkidSecondsCount = 0;
  currentCrashCount = 0;
  particlePosition = kv::Vec3(0);
  // All four parts are zero, which is not the identity rotation, so a real rotation must be
  // written before this is used as one.
  particleRotation = kv::Quat(0, 0, 0, 0);
  backCam = false;
  delegateObject = nullptr;
  particlePosition_l = particlePosition_r = kv::Vec3(0);
  particleRotation_l = particleRotation_r = kv::Quat(0, 0, 0, 0);
  totalOpponent = 0;
  knouckOutOpponent = 0;
  levelFinishedPointNum = 0;
  arrangedPos = {};
  oneOnOn_Flag = 0;
  isOneOnOneRace = false;
  isKnockOut = false;
  noOfOppReached = 0;
  plrReached = false;
}

}  // namespace kelvane
