// Replays through the command line: every level recorded with the autopilot
// rides again to the same result line and transforms hash, so does a race
// with crashes where the rider waited at the crash alert, and a file that is
// no usable replay, or a command line that disagrees with it, is refused with
// one line.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kelvane_process.h"
#include "platform/core/scenes.h"
#include "platform/runtime/replay.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace kvtest {
namespace {

// The line that starts with `prefix`, or "" if there is none.
std::string Line(const std::string& out, const std::string& prefix) {
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    if (out.compare(at, prefix.size(), prefix) == 0) return out.substr(at, end - at);
    at = end + 1;
  }
  return {};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Records `args` to `file`, replays it in a fresh data folder, and expects the
// same result, race and hash lines.
void RecordAndReplay(const std::string& args, const std::string& dir, const std::string& file) {
  const ProcessRun recorded = Kelvane(args + " --record " + file + " --data-dir " + dir + "/recorded");
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const ProcessRun replayed = Kelvane("--headless --replay " + file + " --data-dir " + dir + "/replayed");
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  for (const char* line : {"result: ", "race: ", "transforms hash: "}) {
    ASSERT_FALSE(Line(recorded.out, line).empty()) << line << "\n" << recorded.out;
    EXPECT_EQ(Line(recorded.out, line), Line(replayed.out, line));
  }
  EXPECT_EQ(replayed.out.find("replay: the run took"), std::string::npos) << replayed.out;
}

std::vector<int> LevelsOfTheBuild() {
  std::vector<std::string> list;
  std::string error;
  std::vector<int> levels;
  if (!kv::Scenes::ReadBuildList(KELVANE_ASSET_DIR, list, error)) return {1};
  while (std::find(list.begin(), list.end(), "level_" + std::to_string(levels.size() + 1)) != list.end())
    levels.push_back(static_cast<int>(levels.size()) + 1);
  return levels;
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, AnAutopilotRaceReplaysToTheSameResultAndHash) {
  const TempDir folder("replay-level");
  const std::string& dir = folder.path();
  RecordAndReplay("--headless --autoplay --seed 7 --level " + std::to_string(GetParam()), dir, dir + "/race.replay");
}

INSTANTIATE_TEST_SUITE_P(Replay, EveryLevel, ::testing::ValuesIn(LevelsOfTheBuild()),
                         [](const ::testing::TestParamInfo<int>& i) { return "level_" + std::to_string(i.param); });

// The rider crashes, reads the tip for 3 s behind the standing-still game,
// and goes on: the replay waits as long, step for step, and ends the same.
TEST(Replay, ARaceWithCrashesAndWaitsAtTheAlertReplaysTheSame) {
  const TempDir folder("replay-crash");
  const std::string& dir = folder.path();
  const std::string file = dir + "/crashes.replay";
  RecordAndReplay("--headless --autoplay --seed 5 --level 13 --crash-wait 3", dir, file);
  const std::string stats = Line(Kelvane("--headless --replay " + file + " --data-dir " + dir + "/again").out, "race: ");
  const size_t at = stats.find(" crashes=");
  ASSERT_NE(at, std::string::npos) << stats;
  const int crashes = std::atoi(stats.c_str() + at + 9);
  ASSERT_GE(crashes, 1) << "the race has no crash to wait at: " << stats;
  // Each wait is 300 steps (3 s of 1/100 s frames) with the game clock standing still.
  kv::ReplayData replay;
  std::string error;
  ASSERT_EQ(kv::ReadReplayFile(file, replay, error), 0) << error;
  size_t standing = 0;
  for (size_t s = 0; s < replay.stepCount(); ++s)
    if (replay.steps[s * replay.fields + 3] & 2) ++standing;
  EXPECT_GE(standing, 300u * static_cast<size_t>(crashes));

  // An hour of such riding, the race over and over, stays under a megabyte.
  kv::ReplayData hour = replay;
  hour.steps.clear();
  const size_t hourSteps = 100 * 3600;
  while (hour.steps.size() < hourSteps * hour.fields) hour.steps.insert(hour.steps.end(), replay.steps.begin(), replay.steps.end());
  hour.steps.resize(hourSteps * hour.fields);
  const size_t bytes = kv::EncodeReplay(hour).size();
  std::printf("an hour of level 13 with waits at the crash alert: %zu bytes\n", bytes);
  EXPECT_LT(bytes, size_t{1} << 20);
}

// A race recorded while rendering (offscreen: the window's path with a
// fixed frame time) replays headless to the same transforms.
TEST(Replay, ARecordingMadeWhileRenderingReplaysHeadless) {
  const TempDir folder("replay-render");
  const std::string& dir = folder.path();
  const std::string file = dir + "/shown.replay";
  const ProcessRun recorded = Kelvane("--offscreen --size 160x90 --autoplay --level 2 --seconds 2 --record " + file +
                                      " --data-dir " + dir + "/a");
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const ProcessRun replayed = Kelvane("--headless --seconds 2 --replay " + file + " --data-dir " + dir + "/b");
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  ASSERT_FALSE(Line(recorded.out, "transforms hash: ").empty()) << recorded.out;
  EXPECT_EQ(Line(recorded.out, "transforms hash: "), Line(replayed.out, "transforms hash: "));
}

// A won race that sets the level's best keeps its run as a replay in the
// data folder: it rides the race again to the same lines, and the next race,
// with the ghost riding that run, is the same race (the ghost has no part in
// it, nor in its hash).
TEST(Replay, TheBestRunKeptInTheDataFolderRidesTheRaceAgain) {
  const TempDir folder("replay-best");
  const std::string& dir = folder.path();
  const std::string race = "--headless --autoplay --seed 7 --level 2 --data-dir " + dir + "/player";
  const ProcessRun first = Kelvane(race + " --record " + dir + "/first.replay");
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string kept = dir + "/player/ghosts/level_2.replay";
  ASSERT_TRUE(std::filesystem::exists(kept)) << first.out;
  const ProcessRun again = Kelvane(race + " --record " + dir + "/again.replay");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("ghost: level 2 rides the run of"), std::string::npos) << again.out;
  // Ridden without a data folder, a replay leaves the player's (here the one
  // the environment names) alone: no store, no log, no kept run written there.
  const std::string home = dir + "/home";
  std::filesystem::create_directories(home);
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const std::string xdgBefore = xdg ? xdg : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const ProcessRun watched = Kelvane("--headless --replay " + kept);
  if (xdg) setenv("XDG_DATA_HOME", xdgBefore.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(watched.status, 0) << watched.out;
  EXPECT_EQ(Line(watched.out, "result: "), Line(first.out, "result: ")) << watched.out;
  EXPECT_TRUE(std::filesystem::is_empty(home)) << watched.out;
  for (const std::string& file : {kept, dir + "/again.replay"}) {
    const ProcessRun replayed = Kelvane("--headless --replay " + file + " --data-dir " + dir + "/elsewhere");
    ASSERT_EQ(replayed.status, 0) << file << "\n" << replayed.out;
    for (const char* line : {"result: ", "race: ", "transforms hash: "}) {
      ASSERT_FALSE(Line(first.out, line).empty()) << line << "\n" << first.out;
      EXPECT_EQ(Line(first.out, line), Line(replayed.out, line)) << file;
      EXPECT_EQ(Line(first.out, line), Line(again.out, line));
    }
  }
}

// Races reached as a player reaches them, through the main menu and the level
// list, then by Next after a win, keep best runs that ride again the same.
TEST(Replay, TheBestRunsOfRacesReachedThroughTheMenusRideAgain) {
  const TempDir folder("replay-menus");
  const std::string& dir = folder.path();
  const ProcessRun played =
      Kelvane("--headless --autoplay --campaign --last-level 2 --seed 5 --data-dir " + dir + "/player");
  ASSERT_EQ(played.status, 0) << played.out;
  for (int level : {1, 2}) {
    const std::string says = "result: level=" + std::to_string(level) + " ";
    const std::string kept = dir + "/player/ghosts/level_" + std::to_string(level) + ".replay";
    const ProcessRun replayed = Kelvane("--headless --replay " + kept + " --data-dir " + dir + "/watch" +
                                        std::to_string(level));
    ASSERT_EQ(replayed.status, 0) << replayed.out;
    ASSERT_FALSE(Line(played.out, says).empty()) << played.out;
    EXPECT_EQ(Line(replayed.out, says), Line(played.out, says)) << replayed.out;
  }
}

// Files that are no usable replay, and command lines that disagree with
// the one given: one clear line and exit 2 or 3, never a crash.
TEST(Replay, ABadFileOrADisagreeingCommandLineIsRefusedWithOneLine) {
  const TempDir folder("replay-bad");
  const std::string& dir = folder.path();
  const std::string good = dir + "/good.replay";
  ASSERT_EQ(Kelvane("--headless --autoplay --level 2 --seed 3 --seconds 4 --record " + good + " --data-dir " + dir +
                    "/rec")
                .status,
            0);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 64u);
  auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir + "/" + name, std::ios::binary) << content;
    return dir + "/" + name;
  };
  std::string newer = bytes;
  newer[8] = 9;  // the format number after the magic
  kv::ReplayData other;
  std::string error;
  ASSERT_EQ(kv::ReadReplayFile(good, other, error), 0) << error;
  other.header.contentHash ^= 1;
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"--replay " + write("cut.replay", bytes.substr(0, bytes.size() / 2)), 3, "cut.replay is cut short"},
      {"--replay " + write("cut_end.replay", bytes.substr(0, bytes.size() - 3)), 3, "cut_end.replay is cut short"},
      {"--replay " + write("garbage.replay", std::string(4000, '\x5a')), 3, "garbage.replay is not a replay file"},
      {"--replay " + write("old.replay", "kelvane-replay 1\n0 0\n"), 3, "which this game no longer reads"},
      {"--replay " + write("newer.replay", newer), 3, "was recorded in replay format 9 by a newer game"},
      {"--replay " + write("other.replay", kv::EncodeReplay(other)), 3, "recorded on other game content"},
      {"--replay " + dir + "/missing.replay", 2, "cannot read " + dir + "/missing.replay"},
      {"--level 3 --replay " + good, 2, "--level 3 disagrees with the replay, recorded on level 2"},
      {"--seed 4 --replay " + good, 2, "--seed 4 disagrees with the replay, recorded with seed 3"},
      {"--scene FirstScene --replay " + good, 2, "--scene FirstScene disagrees with the replay"},
  };
  for (const Case& c : cases) {
    const ProcessRun r = Kelvane("--headless --seconds 2 " + c.args + " --data-dir " + dir + "/run");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_EQ(Count(r.out, c.says), 1u) << c.args << "\n" << r.out;
    size_t messages = 0;  // lines of the game's own saying, before any usage text
    for (size_t at = 0; at < r.out.size(); at = std::min(r.out.find('\n', at), r.out.size()) + 1)
      if (r.out.compare(at, 9, "kelvane: ") == 0 || r.out.compare(at, 8, "replay: ") == 0) ++messages;
    EXPECT_EQ(messages, 1u) << "one line about it: " << r.out;
  }
  // The good one itself rides on its own level and seed, with or without them given.
  for (const char* also : {"", "--level 2 --seed 3 "}) {
    const ProcessRun r = Kelvane(std::string("--headless --seconds 4 ") + also + "--replay " + good + " --data-dir " +
                                 dir + "/ok");
    EXPECT_EQ(r.status, 0) << r.out;
  }
}

}  // namespace
}  // namespace kvtest
