#include "app/boot.h"

#include "game/art/procedural_art.h"
#include "game/state/constant_init.h"
#include "game/state/game_state.h"
#include "platform/core/log.h"

namespace kelvane {

std::string LevelSceneName(int level) { return "level_" + std::to_string(level); }

int RunGame(kv::RunOptions run, const BootOptions& boot) {
  ResetGameState();
  kv::Runner runner(std::move(run));
  runner.onBoot = [&](kv::Runner& r) {
    RegisterProceduralArt(r.graphics());
    if (boot.level) Constant_Init::LevelSelection = *boot.level;
  };
  const int booted = runner.Boot();  // a content error has been logged to stderr
  if (booted != kv::kExitOk) return booted;
  return runner.Run();
}

}  // namespace kelvane
