// The command line contract: exit codes and the headless runner.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/kelvane_process.h"
#include "game/menus/level_progress.h"
#include "game/state/keys.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/runtime/replay.h"
#include "support/harness.h"

namespace kvtest {
namespace {

TEST(CommandLine, ExitCodes) {
  const TempDir folder("cli");
  const std::string data = "--data-dir " + folder.path();
  struct Case {
    std::string args;
    int status;
    std::string mentions;
  } cases[] = {
      {"--help", 0, "--headless"},
      {"--version", 0, "kelvane"},
      {"--no-such-flag", 2, "Usage"},
      {"--scene Essential --level 1", 2, "Usage"},
      {"--headless --campaign " + data, 2, "--autoplay"},
      {"--headless --autoplay --campaign --level 2 " + data, 2, "Usage"},
      {"--headless --autoplay --last-level 2 " + data, 2, "--campaign"},
      {"--headless --autoplay --campaign --last-level 0 " + data, 2, "--last-level must be 1 to 30, not 0"},
      {"--headless --autoplay --campaign --last-level 31 " + data, 2, "--last-level must be 1 to 30, not 31"},
      {"--headless --seconds 1 " + data, 0, ""},
      {"--headless --seconds 0.5 --seed 7 --scene Essential " + data, 0, ""},
      {"--headless --seconds 1 --scene NoSuchScene " + data, 3, "NoSuchScene"},
      // Numbers that could never be reached, and ranges as people write them.
      {"--headless --seconds NaN " + data, 2, "--seconds: must be a number of seconds, 0 or more, not NaN"},
      {"--headless --seconds inf " + data, 2, "not inf"},
      {"--headless --seconds -1 " + data, 2, "not -1"},
      {"--offscreen --screenshot x.png --at nan " + data, 2, "--at: must be a number of seconds"},
      {"--offscreen --screenshot x.png --at 1e999 " + data, 2, "--at: must be a number of seconds"},
      {"--headless --level 0 " + data, 2, "--level must be 1 to 30, not 0"},
      {"--headless --level 31 " + data, 2, "--level must be 1 to 30, not 31"},
      {"--headless --level -3 " + data, 2, "--level must be 1 to 30, not -3"},
      {"--headless --seconds 1 --data-dir ''", 2, "--data-dir wants a folder, not an empty name"},
      // A recording that cannot be written says so before the race.
      {"--headless --seconds 1 --record /no/such/folder/r.replay " + data, 1,
       "--record: cannot write /no/such/folder/r.replay: no such folder"},
      {"--headless --seconds 1 --record / " + data, 1, "it is a folder"},
      {"--headless --replay /dev/zero " + data, 3, "replay: /dev/zero is not a replay file"},
      // Without the autopilot the bike meets a wall and the crash alert stops
      // the game clock; the seconds still run out.
      {"--headless --level 1 --seconds 60 " + data, 0, ""},
  };
  for (const Case& c : cases) {
    const ProcessRun r = Kelvane(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(CommandLine, ABrokenContentFolderIsAContentError) {
  const TempDir folder("content");
  const std::string& dir = folder.path();
  const ProcessRun r = Kelvane("--headless --seconds 1 --assets " + dir + " --data-dir " + dir);
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("build.json"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// The autopilot rides each level to its result and the run prints one result
// line, and the line of the race's figures. On the first levels a race it
// cannot win without crashing is a broken level; later ones may be lost.
class Autoplay : public ::testing::TestWithParam<int> {};

TEST_P(Autoplay, RunsTheLevelToAResultLine) {
  const std::string level = std::to_string(GetParam());
  const TempDir folder("autoplay");
  const std::string& data = folder.path();
  const ProcessRun r = Kelvane("--headless --autoplay --level " + level + " --seed 3 --data-dir " + data);
  EXPECT_EQ(r.status, 0) << r.out;
  const size_t at = r.out.find("result: level=" + level + " state=");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  EXPECT_NE(line.find(" place="), std::string::npos) << line;
  EXPECT_NE(line.find(" time="), std::string::npos) << line;
  EXPECT_NE(line.find(" stars="), std::string::npos) << line;
  EXPECT_NE(r.out.find("\nrace: passes="), std::string::npos) << r.out;
  if (GetParam() > 6) return;
  EXPECT_NE(line.find(" state=won "), std::string::npos) << line;
  EXPECT_EQ(r.out.find("Crashed_"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Levels, Autoplay, ::testing::Range(1, 31));

// The analytics file a campaign leaves: per race (a lost level is ridden
// again) one start, then one result from the hub's reporter (won or failed)
// and one Complete of the scene from the race monitor; wall crashes add their
// own Fail, and nothing else is reported. Races start on levels `first` to
// `last` and on no other.
void ExpectOneStartAndOneResultPerRace(const std::string& file, int first, int last) {
  std::ifstream in(file);
  std::vector<std::pair<std::string, std::string>> events;  // status, name
  for (std::string l; std::getline(in, l);) {
    const auto j = nlohmann::json::parse(l);
    events.emplace_back(j["status"], j["name"]);
  }
  auto count = [&](const std::string& status, const std::string& name) {
    return std::count(events.begin(), events.end(), std::make_pair(status, name));
  };
  for (int n = 1; n <= 99; ++n) {
    const std::string scene = "level_" + std::to_string(n);
    const auto starts = count("Start", "Startlevel_" + std::to_string(n));
    SCOPED_TRACE(scene);
    if (n < first || n > last) {
      EXPECT_EQ(starts, 0);
      continue;
    }
    EXPECT_GE(starts, 1);
    EXPECT_EQ(count("Complete", "Win_" + scene) + count("Fail", "Failed_" + scene), starts);
    EXPECT_EQ(count("Complete", scene), starts);
  }
  size_t other = 0;
  for (auto& [status, name] : events)
    other += name.rfind("Startlevel_", 0) != 0 && name.rfind("Win_", 0) != 0 && name.rfind("Failed_", 0) != 0 &&
             name.rfind("Crashed_", 0) != 0 && name.rfind("level_", 0) != 0;
  EXPECT_EQ(other, 0u);
}

// What a player's store holds after winning levels 1 to `last` (first
// place each), as the win panel saves it.
void SaveWonLevels(const std::string& data, int last) {
  auto store = kv::OpenStore(data);
  kv::StoreBatch batch(*store);
  for (int n = 1; n <= last; ++n) {
    store->SetInt(kelvane::keys::Mission(n), 1);
    store->SetInt(kelvane::keys::Stars(n), 3);
    store->SetInt(kelvane::keys::BestTime(n), 6000 + 100 * n);
  }
  store->SetInt(kelvane::keys::Mission(last + 1), 1);
  store->SetInt(kelvane::keys::kSelectedLevel, last + 1);
}

// The campaign plays the road from the main menu: every level of the build
// won in order, each unlocking the next, with stars stored for each, and the
// analytics of every race in the data folder. The late levels are a real
// fight: one may be lost first and won on a retry. The road is ridden in
// stretches side by side, each from the store a player has after winning
// the levels before it (the first from a fresh one): each stretch goes on
// from that progress, races every level of its stretch from the menu and
// stops after the stretch's last level, so every level is raced once.
constexpr int kStretches = 10;

class Campaign : public ::testing::TestWithParam<int> {};

TEST_P(Campaign, WinsEveryLevelOfItsStretchInOrderFromTheMenu) {
  kv::World content;
  ASSERT_TRUE(content.scenes().SetContentRoot(AssetDir()));
  const int levels = kelvane::LevelCount(content.scenes());
  ASSERT_GE(levels, kStretches);
  const int first = 1 + GetParam() * levels / kStretches, last = (GetParam() + 1) * levels / kStretches;
  const TempDir folder("campaign");
  const std::string& data = folder.path();
  if (first > 1) SaveWonLevels(data, first - 1);
  const ProcessRun r = Kelvane("--headless --autoplay --campaign --last-level " + std::to_string(last) +
                               " --seed 3 --data-dir " + data);
  EXPECT_EQ(r.status, 0) << r.out;
  // Its first race is the stretch's first level, and every level is won in order.
  EXPECT_EQ(r.out.find("result: level="), r.out.find("result: level=" + std::to_string(first) + " ")) << r.out;
  size_t from = 0;
  for (int n = first; n <= last; ++n) {
    const size_t at = r.out.find("result: level=" + std::to_string(n) + " state=won ", from);
    ASSERT_NE(at, std::string::npos) << "level " << n << " won, after level " << n - 1 << "\n" << r.out;
    from = at;
  }
  const std::string raced = std::to_string(last - first + 1);
  const size_t summary = r.out.find("campaign: levels=" + raced + " won=" + raced + " stars=");
  ASSERT_NE(summary, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("result: level=", summary), std::string::npos) << "raced on after level " << last << "\n" << r.out;
  auto store = kv::OpenStore(data);
  int stars = 0;
  for (int n = 1; n <= last + 1; ++n) EXPECT_EQ(store->GetInt(kelvane::keys::Mission(n), 0), 1) << n;
  if (last < levels) {
    EXPECT_EQ(store->GetInt(kelvane::keys::Mission(last + 2), 0), 0) << "raced on after level " << last;
  }
  for (int n = 1; n <= levels; ++n) {
    if (n <= last) {
      EXPECT_GE(store->GetInt(kelvane::keys::Stars(n), 0), 1) << n;
    } else {
      EXPECT_EQ(store->GetInt(kelvane::keys::Stars(n), 0), 0) << n;
    }
    stars += store->GetInt(kelvane::keys::Stars(n), 0);
  }
  EXPECT_NE(r.out.find(" stars=" + std::to_string(stars) + "\n", summary), std::string::npos) << r.out;
  ExpectOneStartAndOneResultPerRace(folder.File("analytics.jsonl"), first, last);
}

INSTANTIATE_TEST_SUITE_P(Road, Campaign, ::testing::Range(0, kStretches),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "stretch_" + std::to_string(i.param + 1) + "_of_" + std::to_string(kStretches);
                         });

// A campaign on a store with every level won has nothing left to race.
TEST(CampaignProgress, ACompletedRoadHasNothingToRace) {
  kv::World content;
  ASSERT_TRUE(content.scenes().SetContentRoot(AssetDir()));
  const int levels = kelvane::LevelCount(content.scenes());
  const TempDir folder("campaign-done");
  SaveWonLevels(folder.path(), levels);
  const ProcessRun done = Kelvane("--headless --autoplay --campaign --seed 3 --data-dir " + folder.path());
  EXPECT_EQ(done.status, 0) << done.out;
  EXPECT_EQ(done.out.find("result: level="), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("campaign: levels=0 won=0 stars=" + std::to_string(3 * levels) + "\n"), std::string::npos)
      << done.out;
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// SIGTERM and SIGINT end every mode cleanly: the store keeps what the run
// wrote and the run exits 0 (asked to quit) or 130 (interrupted). One case a
// mode and signal, so that they run side by side.
struct StopCase {
  const char* mode;
  int signal;
  int status;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.mode << " " << strsignal(c.signal); }

class StopSignals : public ::testing::TestWithParam<StopCase> {};

// The file's text, empty while it does not exist.
std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(StopSignals, EndTheModeCleanly) {
  const StopCase c = GetParam();
  const TempDir folder("signal");
  const std::string& data = folder.path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(KELVANE_BINARY, KELVANE_BINARY, c.mode, "--level", "1", "--data-dir", data.c_str(), nullptr);
    _exit(127);
  }
  // Signalled in the race: once the level has started (saving "SelectedLevel"
  // on the way), which the log says as the race's start event.
  const std::string db = data + "/kelvane.db", log = data + "/kelvane.log";
  bool racing = false;
  for (int i = 0; i < 1500 && !racing; ++i) {
    racing = TextOf(log).find("analytics: Start Startlevel_1") != std::string::npos;
    if (!racing) usleep(20000);
  }
  if (!racing) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "no race start within 30 s:\n" << TextOf(log);
  }
  ASSERT_EQ(kill(pid, c.signal), 0);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 1500 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(20000);
  if (done != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "still running 30 s after the signal";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), c.status);
  // Closed cleanly: the WAL was checkpointed and removed with the store.
  EXPECT_TRUE(std::filesystem::exists(db));
  EXPECT_FALSE(std::filesystem::exists(db + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(Modes, StopSignals,
                         ::testing::Values(StopCase{"--headless", SIGTERM, 0}, StopCase{"--headless", SIGINT, 130},
                                           StopCase{"--offscreen", SIGTERM, 0}, StopCase{"--offscreen", SIGINT, 130},
                                           StopCase{"--windowed", SIGTERM, 0}, StopCase{"--windowed", SIGINT, 130}),
                         [](const ::testing::TestParamInfo<StopCase>& p) {
                           return std::string(p.param.mode + 2) + (p.param.signal == SIGTERM ? "_SIGTERM" : "_SIGINT");
                         });

// A recording is written whole under its name or not at all.
TEST(CommandLine, ARecordingIsWrittenWholeUnderItsName) {
  const TempDir folder("record");
  const std::string& dir = folder.path();
  const std::string file = dir + "/race.replay";
  const ProcessRun r = Kelvane("--headless --level 1 --seconds 3 --seed 2 --record " + file + " --data-dir " + dir);
  EXPECT_EQ(r.status, 0) << r.out;
  kv::ReplayData replay;
  std::string error;
  ASSERT_EQ(kv::ReadReplayFile(file, replay, error), 0) << error;
  EXPECT_EQ(replay.header.scene, "level_1");
  EXPECT_EQ(replay.header.seed, 2u);
  EXPECT_EQ(replay.header.gameVersion, KELVANE_VERSION);
  EXPECT_GE(replay.stepCount(), 300u);  // a step a hundredth of a second, and those behind the crash alert
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace kvtest
