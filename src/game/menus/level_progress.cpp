/*
 * Turns the stored progress keys into what the level screens show, and carries out the choice of a
 * level. LevelListDefaults has to run before ReadLevelStates, or a fresh store would show no level
 * unlocked. Starting a level and raising an alert both report through the Monitor's static fields.
 */
#include "game/menus/level_progress.h"

#include "game/audio/effects_channel.h"
#include "game/localization/strings.h"
#include "game/race/monitor.h"
#include "game/results/race_time.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

namespace kelvane {

int LevelCount(const kv::Scenes& scenes) {
  // With level_1, level_2 and level_4 in the build the result is 2.
  int n = 0;
  while (scenes.BuildIndexOf("level_" + std::to_string(n + 1)) >= 0) ++n;
  return n;
}

void LevelListDefaults(kv::Store& store, int count) {
  if (store.GetInt(keys::Mission(1), 0) == 0) {
    for (int n = 1; n <= count; ++n) {
      store.SetInt(keys::Mission(n), 0);
      store.SetInt(keys::Stars(n), 0);
      store.SetInt(keys::BestTime(n), 0);
      store.SetInt(keys::kSelectedLevel, 1);
    }
    // This key is also the first-run mark, and the loop has just zeroed it, so it has to be set
    // after the loop.
    store.SetInt(keys::Mission(1), 1);
  }
  if (store.GetInt(keys::kSelectedLevel, 0) == 0) store.SetInt(keys::kSelectedLevel, 1);
}

LevelStates ReadLevelStates(kv::Store& store, int count) {
  LevelStates s;
  for (int n = 1; n <= count; ++n) {
    if (store.GetInt(keys::Mission(n), 0) == 1) {
      s.looks.push_back(LevelLook::kUnlocked);
      s.highestUnlocked = n;
    } else {
      // The two levels after the highest unlocked one so far are locked, the rest unrevealed: with
      // 1 to 3 unlocked out of 6, levels 4 and 5 are locked and 6 is unrevealed.
      s.looks.push_back(n <= s.highestUnlocked + 2 ? LevelLook::kLocked : LevelLook::kUnrevealed);
    }
  }
  return s;
}

std::string LevelTimeLabel(kv::Store& store, int level, LevelLook look, bool grid) {
  if (look != LevelLook::kUnlocked) return ScreenTexts::LOCKED;
  const std::string t = FormatRaceTime(store.GetInt(keys::BestTime(level), 0));
  return grid ? " " + t : ConstantStrings::BEST_TIME + ": " + t;
}

void StartLevel(kv::World& world, int n) {
  Monitor::alertStatus = AlertStatus::kLoading;
  if (Monitor::delegateObject) Monitor::delegateObject->activateLoading();
  world.store().SetInt(keys::kSelectedLevel, n);
  Constant_Init::LevelSelection = n;
  StopMusicForRace();
  world.scenes().Load("level_" + std::to_string(n));
}

void RaiseLockedAlert(int n, int highestUnlocked) {
  if (n <= highestUnlocked + 2) {
    Monitor::responseHeading = ConstantStrings::LEVEL_LOCKED;
    Monitor::responseDescription = ConstantStrings::COMPLETE_PREVIOUS;
  } else {
    Monitor::responseHeading = ConstantStrings::STAGE_UNREVEALED;
    Monitor::responseDescription = ConstantStrings::UNLOCK_PREVIOUS;
  }
  Monitor::alertStatus = AlertStatus::kShowSecond;
}

}  // namespace kelvane
