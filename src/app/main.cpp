// kelvane: the game's entry point and command line.
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/boot.h"
#include "platform/core/scenes.h"
#include "platform/runtime/replay.h"
#include "platform/runtime/runner.h"

namespace {

std::string FindAssets(const char* argv0) {
  // Next to the binary (an installed game), else the source tree it was built from.
  std::error_code ec;
  const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (!ec) {
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (std::filesystem::exists(dir / "assets" / "scenes" / "build.json")) return (dir / "assets").string();
  }
  (void)argv0;
  return KELVANE_ASSET_DIR;
}

// Seconds: a finite number of 0 or more (NaN or an infinity would never be reached).
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      const double d = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !std::isfinite(d) || d < 0)
        return "must be a number of seconds, 0 or more, not " + text;
      return {};
    },
    "SECONDS");

// The levels of the build list: level_1, level_2, ... with none missing.
int LevelCount(const std::string& contentRoot) {
  std::vector<std::string> list;
  std::string error;
  if (!kv::Scenes::ReadBuildList(contentRoot, list, error)) return 0;  // the boot reports it
  int n = 0;
  while (std::find(list.begin(), list.end(), kelvane::LevelSceneName(n + 1)) != list.end()) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // One heap for every thread. glibc gives each thread that allocates while
  // another does an arena of its own, and what a thread frees stays in its
  // arena: the sounds made on a background thread at boot left 20-30 MB there
  // that the race's loading on the main thread could not reuse. The game's
  // threads allocate little once running, so they do not queue for it.
  mallopt(M_ARENA_MAX, 1);
#endif
  CLI::App app{"Kelvane: motorbike racing for phones, on the desktop.", "kelvane"};
  app.set_version_flag("--version", std::string("kelvane ") + KELVANE_VERSION);

  kv::RunOptions run;
  kelvane::BootOptions boot;
  std::string scene;
  int level = 0;
  double seconds = 0;
  uint32_t seed = 0;
  auto* sceneOpt = app.add_option("--scene", scene, "start in this scene (by name)");
  // (with neither --scene nor --level the game opens on the main menu, "FirstScene")
  auto* levelOpt = app.add_option("--level", level, "start racing level N (default 1)");
  sceneOpt->excludes(levelOpt);
  auto* dataDirOpt =
      app.add_option("--data-dir", run.dataDir, "folder for the saved progress and the log (default: the per-user data folder)");
  app.add_flag("--headless", run.headless, "run with no window, GL or audio, as fast as the machine allows");
  auto* secondsOpt = app.add_option("--seconds", seconds,
                                    "quit after S seconds of unscaled game time (frame times as they pass: a pause or "
                                    "the crash alert's frozen clock still counts, so the run always ends)")
                         ->check(kSeconds);
  auto* seedOpt = app.add_option("--seed", seed, "fix every random draw");
  auto* autoplayOpt =
      app.add_flag("--autoplay", boot.autoplay, "the autopilot rides; with --headless, print the race's result line and quit");
  auto* campaignOpt =
      app.add_flag("--campaign", boot.campaign,
                   "with --autoplay: play the levels in order from the main menu, from the first one the saved "
                   "progress has not won, printing each result line and 'campaign: levels=N won=W stars=S'; exit 0 "
                   "when every level it raced was won")
          ->needs(autoplayOpt)
          ->excludes(sceneOpt)
          ->excludes(levelOpt);
  auto* lastLevelOpt =
      app.add_option("--last-level", boot.lastLevel, "with --campaign: stop once level N is won (default: the last level)")
          ->needs(campaignOpt);
  app.add_option("--crash-wait", boot.crashWait,
                 "with --autoplay: wait S seconds at each crash alert before continuing, as a player reading the "
                 "tip would (default 0: go on at once)")
      ->check(kSeconds)
      ->needs(autoplayOpt);
  app.add_option("--record", run.record,
                 "write a replay of the run to FILE when it ends: the level, the seed and the rider's controls of "
                 "every step (written whole or not at all; exit 1 with a message if it cannot be)");
  auto* replayOpt = app.add_option(
      "--replay", run.replay,
      "ride the replay in FILE again, on its level and seed, with --headless or --offscreen; print the result line "
      "and the transforms hash (exit 2 for a --level or --seed that disagrees, 3 for a file that is no usable replay); "
      "without --data-dir it leaves the saved progress alone");
  replayOpt->excludes(autoplayOpt);
  app.add_option("--assets", run.contentRoot, "content folder (default: found beside the game)");
  bool windowed = false;
  std::string size;
  app.add_flag("--offscreen", run.offscreen, "render with no window (for screenshots and checks)");
  auto* fullOpt = app.add_flag("--fullscreen", run.fullscreen, "start in fullscreen (F11 or Alt+Enter toggles)");
  auto* winOpt = app.add_flag("--windowed", windowed, "start in a window (the default)");
  fullOpt->excludes(winOpt);
  app.add_option("--size", size, "window and render size, WxH (default 1280x720)");
  app.add_option("--platform", run.platform, "take the input paths of: desktop, android or ios")
      ->check(CLI::IsMember({"desktop", "android", "ios"}));
  app.add_option("--screenshot", run.screenshot, "write a PNG of the frame at --at seconds of game time, then quit");
  app.add_option("--frame-times", run.frameTimes,
                 "write the steady clock (nanoseconds) of every presented frame to FILE, one a line");
  app.add_option("--at", run.screenshotAt, "game time of the screenshot, seconds (default 0)")
      ->check(kSeconds);

  std::string promoService, analyticsUrl;
  app.add_option("--promo-service", promoService,
                 "root address of the promotion service (overrides promotionService of settings.json in the data folder)");
  app.add_option("--analytics-url", analyticsUrl,
                 "https address analytics batches are posted to (overrides analyticsCollector of settings.json)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kv::kExitOk;
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << "\n";
    return kv::kExitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << "kelvane: " << e.what() << "\n\n" << app.help();
    return kv::kExitUsage;
  }

  auto usage = [&](const std::string& message) {
    std::cerr << "kelvane: " << message << "\n\n" << app.help();
    return kv::kExitUsage;
  };
  if (*dataDirOpt && run.dataDir.empty()) return usage("--data-dir wants a folder, not an empty name");
  if (!run.record.empty()) {
    // Found out now, not after the whole race.
    const std::filesystem::path target(run.record);
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    const char* why = nullptr;
    if (!std::filesystem::is_directory(dir, ec)) why = "no such folder";
    else if (std::filesystem::is_directory(target, ec)) why = "it is a folder";
    else if (access(dir.c_str(), W_OK) != 0) why = std::strerror(errno);
    if (why) {
      std::cerr << "kelvane: --record: cannot write " << run.record << ": " << why << "\n";
      return kv::kExitFailure;
    }
  }
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(size.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
        w > 8192 || h > 8192) {
      std::cerr << "kelvane: --size wants WxH, e.g. 1280x720\n\n" << app.help();
      return kv::kExitUsage;
    }
    run.width = w;
    run.height = h;
  }
  if (!run.replay.empty() && !run.headless && !run.offscreen) {
    std::cerr << "kelvane: --replay runs --headless or --offscreen (a fixed frame time)\n\n" << app.help();
    return kv::kExitUsage;
  }
  if (!run.screenshot.empty() && run.headless) {
    std::cerr << "kelvane: --screenshot needs a renderer: use --offscreen instead of --headless\n\n" << app.help();
    return kv::kExitUsage;
  }
  if (!promoService.empty()) run.settings["promotionService"] = promoService;
  if (!analyticsUrl.empty()) run.settings["analyticsCollector"] = analyticsUrl;
  if (run.contentRoot.empty()) run.contentRoot = FindAssets(argv[0]);
  if (*levelOpt) {
    const int levels = LevelCount(run.contentRoot);
    if (levels > 0 && (level < 1 || level > levels))
      return usage("--level must be 1 to " + std::to_string(levels) + ", not " + std::to_string(level));
    if (levels == 0 && level < 1) return usage("--level must be 1 or more, not " + std::to_string(level));
  }
  if (*lastLevelOpt) {
    const int levels = LevelCount(run.contentRoot);
    if (levels > 0 && (boot.lastLevel < 1 || boot.lastLevel > levels))
      return usage("--last-level must be 1 to " + std::to_string(levels) + ", not " + std::to_string(boot.lastLevel));
    if (levels == 0 && boot.lastLevel < 1)
      return usage("--last-level must be 1 or more, not " + std::to_string(boot.lastLevel));
  }
  if (!run.replay.empty()) {
    // The replay rides on what it recorded: its level (or scene) and its seed.
    kv::ReplayData replay;
    std::string error;
    if (const int bad = kv::ReadReplayFile(run.replay, replay, error)) {
      std::cerr << "kelvane: " << error << "\n";
      return bad;
    }
    const std::string& recorded = replay.header.scene;
    const int recordedLevel = kelvane::LevelOfScene(recorded);
    const std::string on = recordedLevel ? "level " + std::to_string(recordedLevel) : "scene " + recorded;
    if (*levelOpt && kelvane::LevelSceneName(level) != recorded)
      return usage("--level " + std::to_string(level) + " disagrees with the replay, recorded on " + on);
    if (*sceneOpt && scene != recorded) return usage("--scene " + scene + " disagrees with the replay, recorded on " + on);
    if (*seedOpt && seed != replay.header.seed)
      return usage("--seed " + std::to_string(seed) + " disagrees with the replay, recorded with seed " +
                   std::to_string(replay.header.seed));
    if (replay.header.gameVersion != KELVANE_VERSION)
      std::cerr << "kelvane: note: " << run.replay << " was recorded by kelvane " << replay.header.gameVersion
                << "; this is " << KELVANE_VERSION << "\n";
    run.seed = replay.header.seed;
    // On the screen it was recorded on, unless asked otherwise (only the overlay's layout differs).
    if (size.empty() && replay.header.width >= 64 && replay.header.height >= 64 && replay.header.width <= 8192 &&
        replay.header.height <= 8192) {
      run.width = static_cast<int>(replay.header.width);
      run.height = static_cast<int>(replay.header.height);
    }
    if (recordedLevel) {
      level = recordedLevel;
      boot.level = level;
    } else {
      scene = recorded;
    }
  }
  if (*secondsOpt) run.seconds = seconds;
  if (*seedOpt && run.replay.empty()) run.seed = seed;
  // With neither --scene nor --level the game opens on the main menu; an
  // autoplay that is no campaign rides level 1.
  if (*levelOpt || boot.level) boot.level = level;
  else if (boot.autoplay && !boot.campaign && scene.empty()) boot.level = level = 1;
  run.startScene = boot.level ? kelvane::LevelSceneName(level) : scene.empty() ? "FirstScene" : scene;
  // A replay is watched, not played: without --data-dir it runs in a folder of its own, removed
  // when it ends, so the player's progress, statistics and kept runs stay as they were (a replay
  // of a won race would otherwise unlock the next level and add to the totals).
  std::string scratch;
  if (!run.replay.empty() && run.dataDir.empty()) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "kelvane-replay-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data())) run.dataDir = scratch = pattern;
    else return usage("--replay: no folder for the replay's own data; give one with --data-dir");
  }
  const int status = kelvane::RunGame(run, boot);
  if (!scratch.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }
  return status;
}
