// The command line contract: exit codes and the headless runner.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "game/menus/level_progress.h"
#include "game/state/keys.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "support/harness.h"

namespace kvtest {
namespace {

struct ProcessRun {
  int status;
  std::string out;
};

ProcessRun Kelvane(const std::string& args) {
  const std::string cmd = std::string(KELVANE_BINARY) + " " + args + " 2>&1";
  ProcessRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(CommandLine, ExitCodes) {
  const std::string data = "--data-dir " + MakeTempDir("cli");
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
      {"--headless --seconds 1 " + data, 0, ""},
      {"--headless --seconds 0.5 --seed 7 --scene Essential " + data, 0, ""},
      {"--headless --seconds 1 --scene NoSuchScene " + data, 3, "NoSuchScene"},
  };
  for (const Case& c : cases) {
    const ProcessRun r = Kelvane(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(CommandLine, ABrokenContentFolderIsAContentError) {
  const std::string dir = MakeTempDir("content");
  const ProcessRun r = Kelvane("--headless --seconds 1 --assets " + dir + " --data-dir " + dir);
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("build.json"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// The autopilot rides each level to its result and the run prints one result
// line. A level it cannot win without crashing is a broken level.
class Autoplay : public ::testing::TestWithParam<int> {};

TEST_P(Autoplay, RunsTheLevelToAResultLine) {
  const std::string level = std::to_string(GetParam());
  const std::string data = MakeTempDir("autoplay");
  const ProcessRun r = Kelvane("--headless --autoplay --level " + level + " --seed 3 --data-dir " + data);
  EXPECT_EQ(r.status, 0) << r.out;
  const size_t at = r.out.find("result: level=" + level + " state=");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  EXPECT_NE(line.find(" place="), std::string::npos) << line;
  EXPECT_NE(line.find(" time="), std::string::npos) << line;
  EXPECT_NE(line.find(" stars="), std::string::npos) << line;
  EXPECT_NE(line.find(" state=won "), std::string::npos) << line;
  EXPECT_EQ(r.out.find("Crashed_"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Levels, Autoplay, ::testing::Values(1, 2, 3, 4, 5, 6));

// The campaign plays the road from the main menu: every level of the build
// won in order, each unlocking the next, with stars stored for each.
TEST(Campaign, WinsEveryLevelInOrderFromTheMenu) {
  kv::World content;
  ASSERT_TRUE(content.scenes().SetContentRoot(AssetDir()));
  const int levels = kelvane::LevelCount(content.scenes());
  ASSERT_GE(levels, 6);
  const std::string data = MakeTempDir("campaign");
  const ProcessRun r = Kelvane("--headless --autoplay --campaign --seed 3 --data-dir " + data);
  EXPECT_EQ(r.status, 0) << r.out;
  size_t from = 0;
  for (int n = 1; n <= levels; ++n) {
    const size_t at = r.out.find("result: level=" + std::to_string(n) + " state=won ", from);
    ASSERT_NE(at, std::string::npos) << "level " << n << " won, after level " << n - 1 << "\n" << r.out;
    from = at;
  }
  EXPECT_EQ(r.out.find("state=lost"), std::string::npos) << r.out;
  const size_t summary = r.out.find("campaign: levels=" + std::to_string(levels) + " won=" + std::to_string(levels) + " stars=");
  ASSERT_NE(summary, std::string::npos) << r.out;
  auto store = kv::OpenStore(data);
  int stars = 0;
  for (int n = 1; n <= levels + 1; ++n) EXPECT_EQ(store->GetInt(kelvane::keys::Mission(n), 0), 1) << n;
  for (int n = 1; n <= levels; ++n) {
    EXPECT_GE(store->GetInt(kelvane::keys::Stars(n), 0), 1) << n;
    stars += store->GetInt(kelvane::keys::Stars(n), 0);
  }
  EXPECT_NE(r.out.find(" stars=" + std::to_string(stars) + "\n", summary), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

std::string HashLine(const std::string& out) {
  const size_t at = out.find("transforms hash: ");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

// A recorded race replayed headless with the same seed ends in the same transforms.
TEST(Replay, ARecordedRaceReplaysToTheSameHash) {
  const std::string dir = MakeTempDir("replay");
  const std::string file = dir + "/race.replay";
  const ProcessRun recorded =
      Kelvane("--headless --autoplay --level 2 --seed 11 --record " + file + " --data-dir " + dir + "/a");
  ASSERT_EQ(recorded.status, 0) << recorded.out;
  const ProcessRun replayed = Kelvane("--headless --level 2 --seed 11 --replay " + file + " --data-dir " + dir + "/b");
  ASSERT_EQ(replayed.status, 0) << replayed.out;
  ASSERT_FALSE(HashLine(recorded.out).empty()) << recorded.out;
  EXPECT_EQ(HashLine(recorded.out), HashLine(replayed.out));
  const ProcessRun broken = Kelvane("--headless --level 2 --replay " + dir + "/missing --data-dir " + dir + "/c");
  EXPECT_NE(broken.status, 0);
}

}  // namespace
}  // namespace kvtest
