#include "app/boot.h"

#include "app/campaign.h"
#include "app/race_stats.h"

#include "game/audio/effects_channel.h"
#include "game/game_assembly.h"
#include "game/ghost/race_tape.h"
#include "game/race/monitor.h"
#include "game/state/keys.h"
#include "game/localization/language.h"
#include "platform/content/text_table.h"
#include "game/vehicles/autopilot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/runtime/replay.h"

#include <cstdio>
#include "game/state/constant_init.h"
#include "game/state/game_state.h"
#include "platform/core/log.h"

namespace kelvane {

std::string LevelSceneName(int level) { return "level_" + std::to_string(level); }

int LevelOfScene(const std::string& scene) {
  if (scene.rfind("level_", 0) != 0 || scene.size() > 12) return 0;
  int n = 0;
  for (size_t i = 6; i < scene.size(); ++i) {
    if (scene[i] < '0' || scene[i] > '9') return 0;
    n = n * 10 + (scene[i] - '0');
  }
  return scene.size() > 6 && scene[6] != '0' && LevelSceneName(n) == scene ? n : 0;
}


namespace {
// Watches an autoplayed race and prints its one result line when the result panel shows.
struct AutoplayWatch {
  int level = 0;
  bool decided = false;
  int state = 0, place = 0, raceTime = 0;
  bool Frame(kv::Runner& r, double limit) {
    kv::World& w = r.world();
    if (start < 0) start = w.time().time;  // a replayed race may begin on a later clock
    const int gs = Constant_Init::gameState;
    stats.Frame(w);
    if (!decided && (gs == GameState::kWon || gs == GameState::kLost)) {
      decided = true;
      stats.Decided(w);
      state = gs;
      place = Constant_Init::playerPosition;
      raceTime = static_cast<int>(w.time().time * 100) - Monitor::timeTaken;
    }
    const int st = Monitor::gameStatus;
    const bool shown = st == GameStatus::kWon || st == GameStatus::kWonResultsShown || st == GameStatus::kLost ||
                       st == GameStatus::kLostResultsShown;
    // A replay is over with its last recorded step (one kept at the decision ends there).
    const bool over = replay && replay->finished();
    if (decided && (shown || over)) {
      const int stars = w.store().GetInt(keys::Stars(level), 0);
      std::printf("result: level=%d state=%s place=%d time=%s stars=%d\n", level, state == GameState::kWon ? "won" : "lost",
                  place, FormatRaceTime(state == GameState::kWon ? Monitor::timeTaken : raceTime).c_str(), stars);
      std::printf("%s\n", stats.Line().c_str());
      std::fflush(stdout);
      return false;
    }
    if (over) {
      kv::Log("replay: the recording ends before the race is decided");
      return false;
    }
    if (w.time().time - start > limit) {
      kv::Log("autoplay: the race did not finish in " + std::to_string(static_cast<int>(limit)) + " s of game time");
      failed = true;
      return false;
    }
    return true;
  }
  bool failed = false;
  double start = -1;  // game time of the first frame watched
  const kv::ReplayPlayer* replay = nullptr;  // the replay ridden, if any
  RaceStats stats;
};
}  // namespace

int RunGame(kv::RunOptions run, const BootOptions& boot) {
  ResetGameState();
  kv::Runner runner(std::move(run));
  runner.assembleGame = AssembleGame;
  runner.onBoot = [&](kv::Runner& r) {
    // Every translation is checked now, not when a player first picks it.
    for (int lang = 1; lang < kLanguageCount; ++lang) {
      kv::TextTable table;
      std::string error;
      if (!LoadLanguageSet(r.world().scenes().contentRoot(), lang, table, &error))
        r.world().ReportContentError("language " + std::string(LanguageCode(lang)) + ": " + error);
    }
    if (boot.level) {
      Constant_Init::LevelSelection = *boot.level;
      StopMusicForRace();  // straight into a race: no menu plays its song first
    }
    PrepareReplayedRace(r.world());  // a kept race begins as it did
  };
  const int booted = runner.Boot();  // a content error has been logged to stderr
  if (booted != kv::kExitOk) return booted;
  FinishReplayedRaceLoad(runner.world());
  AutoplayWatch watch;
  const bool replaying = !runner.options().replay.empty();
  if (boot.campaign) {
    Campaign campaign(boot.autoplayLimit, boot.lastLevel);
    runner.afterFrame = [&](kv::Runner& r) { return campaign.Frame(r); };
    const int ran = runner.Run();
    return ran != kv::kExitOk ? ran : campaign.succeeded() ? kv::kExitOk : kv::kExitFailure;
  }
  if (boot.autoplay || replaying) {
    kv::GameObject* bike = runner.world().Find("PlayerCar");
    if (!bike) {
      kv::Log("autoplay: the scene has no active PlayerCar");
      return kv::kExitContent;
    }
    if (boot.autoplay && !replaying) {
      auto* pilot = bike->AddComponent<Autopilot>();
      pilot->goOnAfterCrash = true;
      pilot->alertWait = static_cast<float>(boot.crashWait);
    }
    watch.level = Constant_Init::LevelSelection;
    watch.replay = runner.world().service<kv::ReplayPlayer>();
    runner.afterFrame = [&](kv::Runner& r) { return watch.Frame(r, boot.autoplayLimit); };
  }
  const int ran = runner.Run();
  return watch.failed ? kv::kExitFailure : ran;
}

}  // namespace kelvane
