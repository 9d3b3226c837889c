/*
 * Restores the shared race and menu globals to the values their declarations start with, so a
 * changed default must be changed in both places.
 */
#include "game/state/constant_init.h"

namespace kelvane {

void Constant_Init::Reset() {
  lapCount = 1;
  noOfLaps = 1;
  playerPosition = 5;
  noOfCars = 5;
  playerDistanceCrossed = 0;
  playerProgress = 0;
  cPlayerDistanceCrossed = {};
  gameState = GameState::kNotStarted;
  gamePaused = false;
  inputxacceleration = 1.0f;
  // While this is zero, InLastHalfLap answers false for any progress.
  TotalTrackLength = 0;
  selectedColor = 3;
  selectedLang = 0;
  inputYacceleration = 0;
  positiontrackerlength = 300;
  noOfLevels = 8;
  maxNoOfLapCount = 6;
  IsTouchControls = false;
  playerCarSpeed = 0;
  selectedCharacter = 0;
  accelerationSign = -1;
  SoundOffOn = 0;
  LevelSelection = 1;
  SelectLanguage = 0;
  checkCount = 0;
  checkPointCount = 0;
  knockOut = false;
  knockedOutCarName.clear();
}

}  // namespace kelvane
