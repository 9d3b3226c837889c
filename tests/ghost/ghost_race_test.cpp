// The ghost race through the real level scenes: a won race keeps its run as
// a replay that rides the race again, the next race of the level rides it as
// a ghost at the same race-clock times; the setting and bad files mean no
// ghost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/kelvane_process.h"
#include "game/ghost/ghost_files.h"
#include "game/race/monitor.h"
#include "game/results/race_time.h"
#include "game/state/keys.h"
#include "ghost/ghost_fixture.h"
#include "support/log_capture.h"
#include "platform/physics/components.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using kelvane::GhostPose;
using kelvane::GhostRun;
namespace keys = kelvane::keys;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Names in the ghosts folder other than the kept runs: left-over temporary files.
std::vector<std::string> Strays(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() != ".replay" && e.path().extension() != ".ghost") out.push_back(e.path().filename().string());
  return out;
}

// The line of `out` that starts with `prefix`, or "".
std::string Line(const std::string& out, const std::string& prefix) {
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    if (out.compare(at, prefix.size(), prefix) == 0) return out.substr(at, end - at);
    at = end + 1;
  }
  return {};
}

bool Decided() {
  return Constant_Init::gameState == GameState::kWon || Constant_Init::gameState == GameState::kLost;
}

// Poses of a run, one per fixed step of race clock, blended between them.
GhostPose Between(const std::vector<GhostPose>& run, double clock) {
  GhostRun r;
  r.poses = run;
  return r.At(clock);
}

// In double: a float's acos cannot tell angles under 0.04 degrees apart.
double DegreesBetween(const kv::Quat& a, const kv::Quat& b) {
  const glm::dquat x = glm::normalize(glm::dquat(a)), y = glm::normalize(glm::dquat(b));
  return glm::degrees(2.0 * std::acos(std::min(1.0, std::abs(glm::dot(x, y)))));
}

TEST_F(GhostRace, AWonRaceIsKeptAsAReplayThatRidesAgainAndItsGhostFollowsItToTheCentimetre) {
  Open(1);
  EXPECT_FALSE(ghost->riding()) << "no run kept yet";
  EXPECT_FALSE(ghost->rider->activeSelf());
  // The first race, one fixed step a frame: the bike's pose after every
  // step, by race clock (game time since the last step before the go).
  std::vector<GhostPose> stored;
  double origin = -1;
  ASSERT_TRUE(Ride(Decided, 240, world.time().fixedDeltaTime, [&] {
    if (origin < 0 && Constant_Init::gameState != GameState::kNotStarted) origin = world.time().fixedTime;
    if (origin >= 0 && !Decided()) stored.push_back({Bike().position(), Bike().rotation()});
  }));
  ASSERT_EQ(Constant_Init::gameState, GameState::kWon);
  ASSERT_GT(stored.size(), 1000u);
  // Kept once the result is in the store, and only then; kept whole when
  // the result panel shows.
  const std::string file = kelvane::GhostPath(dataDir, 1);
  ASSERT_TRUE(Ride([&] { return ghost->savedWhole(); }, 10, world.time().fixedDeltaTime, [&] {
    if (!ghost->saved()) {
      EXPECT_FALSE(fs::exists(file));
    }
  }));
  const int32_t best = world.store().GetInt(keys::BestTime(1), 0);
  GhostRun kept;
  ASSERT_TRUE(kelvane::LoadGhost(dataDir, 1, kept));
  EXPECT_EQ(kept.raceTime, best);
  EXPECT_EQ(kept.laps, Constant_Init::noOfLaps);
  EXPECT_TRUE(Strays(fs::path(file).parent_path().string()).empty());

  // The kept file is a replay: the game rides it again, step for step, from
  // how this race began (after the overlay, a frame into the game's clock),
  // to the same result and the same transforms.
  auto ridesAgain = [&](const std::string& as) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(kv::TransformsHash(world)));
    const ProcessRun replayed = Kelvane("--headless --replay " + file + " --data-dir " + dataDir + "/" + as);
    ASSERT_EQ(replayed.status, 0) << replayed.out;
    // (Its stars are the best its fresh data folder holds: this race's.)
    const std::string result = Line(replayed.out, "result: ");
    EXPECT_EQ(result.substr(0, result.find(" stars=")),
              "result: level=1 state=won place=" + std::to_string(Constant_Init::playerPosition) +
                  " time=" + kelvane::FormatRaceTime(world.store().GetInt(keys::BestTime(1), 0)))
        << replayed.out;
    EXPECT_EQ(Line(replayed.out, "transforms hash: "), std::string("transforms hash: ") + hash) << replayed.out;
    EXPECT_EQ(replayed.out.find("replay: the run took"), std::string::npos) << replayed.out;
  };
  ridesAgain("first");

  // The next race of the level, in frames of a sixtieth of a second.
  Open(1);
  ASSERT_TRUE(ghost->riding());
  ASSERT_TRUE(ghost->rider->activeSelf());
  kv::Transform& rider = ghost->rider->transform();
  const double duration = static_cast<double>(stored.size() - 1) * world.time().fixedDeltaTime;
  origin = -1;
  double worstCm = 0, worstDeg = 0, worstAt = 0;
  int compared = 0;
  auto compare = [&] {
    const double clock = origin < 0 ? 0.0 : world.time().time - origin;
    if (clock > duration) return;
    const GhostPose want = Between(stored, clock);
    const double cm = glm::distance(rider.position(), want.position) * 100.0;
    if (cm > worstCm) worstCm = cm, worstAt = clock;
    worstDeg = std::max(worstDeg, DegreesBetween(rider.rotation(), want.rotation));
    ++compared;
  };
  compare();  // on the grid before the countdown
  ASSERT_TRUE(Ride([&] { return origin >= 0 && world.time().time - origin > duration + 0.1; }, 240, 1.0 / 60.0, [&] {
    if (origin < 0 && Constant_Init::gameState != GameState::kNotStarted) origin = world.time().fixedTime;
    compare();
  }));
  EXPECT_GT(compared, static_cast<int>(duration * 50));
  EXPECT_LE(worstCm, 1.0) << "at " << worstAt << " s of race clock";
  EXPECT_LE(worstDeg, 0.5);
  Frames(2);
  EXPECT_FALSE(ghost->rider->activeSelf()) << "a ghost over its finish line is gone";

  // A race restarted after two in this world (whatever they left behind),
  // of two laps by the menu's lap setting, and kept as the best again rides
  // again just the same (in a data folder whose lap setting is the default).
  world.store().SetInt(keys::BestTime(1), 999999);
  world.store().SetInt(keys::kLapCount, 2);
  kelvane::Monitor::lapCount = 2;  // as the settings panel's lap buttons set it
  Open(1);
  ASSERT_EQ(Constant_Init::noOfLaps, 2);
  ASSERT_TRUE(Ride(Decided, 400, world.time().fixedDeltaTime));
  ASSERT_EQ(Constant_Init::gameState, GameState::kWon);
  ASSERT_TRUE(Ride([&] { return ghost->savedWhole(); }, 10, world.time().fixedDeltaTime));
  ridesAgain("third");
}

TEST_F(GhostRace, TheGhostHasNoBodyNoColliderAndNoPartInTheRace) {
  ASSERT_TRUE(kelvane::SaveGhost(dataDir, StraightRun(1, RouteLength(1)), RaceOf(1)));
  Open(1);
  ASSERT_TRUE(ghost->riding());
  kv::GameObject& rider = *ghost->rider;
  EXPECT_EQ(rider.GetComponentInChildren<kv::Rigidbody>(true), nullptr);
  EXPECT_EQ(rider.GetComponentInChildren<kv::Collider>(true), nullptr);
  EXPECT_EQ(rider.GetComponentInChildren<kv::WheelCollider>(true), nullptr);
  EXPECT_EQ(rider.tag(), "Untagged");
}

// The setting as stored: never stored and on ride a kept ghost, off does not.
TEST_F(GhostRace, TheSettingDecidesWhetherTheKeptGhostRides) {
  ASSERT_TRUE(kelvane::SaveGhost(dataDir, StraightRun(1, RouteLength(1)), RaceOf(1)));
  for (int stored : {0, keys::kOn, keys::kOff}) {
    SCOPED_TRACE(stored);
    world.store().SetInt(kelvane::kGhostsKey, stored);
    Open(1);
    EXPECT_EQ(ghost->riding(), stored != keys::kOff);
    EXPECT_EQ(ghost->rider->activeSelf(), stored != keys::kOff);
  }
}

TEST_F(GhostRace, AMissingOrBadGhostFileMeansNoGhostAndOneLogLine) {
  const float route = RouteLength(1);
  kv::ReplayData race = RaceOf(1);
  race.extra[kelvane::kGhostSection] = kelvane::EncodeGhostSection(StraightRun(1, route));
  const std::string good = kv::EncodeReplay(race);
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  std::string newer = good;
  newer[8] = 9;  // the format number, just after the magic
  auto replay = [&](int level, const std::string& ghostSection) {
    kv::ReplayData r = RaceOf(level);
    if (!ghostSection.empty()) r.extra[kelvane::kGhostSection] = ghostSection;
    return kv::EncodeReplay(r);
  };
  const std::string otherTrack = kelvane::EncodeGhostSection(StraightRun(1, route + 5));
  std::string newerSection = kelvane::EncodeGhostSection(StraightRun(1, route));
  newerSection[0] = 7;  // the section's layout
  const std::string former = kelvane::EncodeGhostFile(StraightRun(1, route));
  struct Case {
    const char* name;
    std::string bytes;  // "-" for no file at all
    const char* says;
    std::string formerBytes = "-";  // a ghost file of the former kind beside it
  };
  const std::vector<Case> cases = {
      {"missing", "-", "none kept for level 1"},
      {"empty", "", "is not a replay file"},
      {"garbage", std::string(4000, 'x'), "is not a replay file"},
      {"cut short", good.substr(0, good.size() / 2), "is cut short"},
      {"one byte flipped", flipped, "checksum"},
      {"a newer format", newer, "by a newer game"},
      {"another level's race", replay(4, kelvane::EncodeGhostSection(StraightRun(4, route))), "holds a race of level_4"},
      {"a replay with no ghost in it", replay(1, ""), "holds no ghost"},
      {"a ghost section of a newer layout", replay(1, newerSection), "layout 7"},
      {"a ghost section cut short", replay(1, otherTrack.substr(0, 10)), "cut short"},
      {"a run on another version of the track", replay(1, otherTrack), "another version of the track"},
      {"a damaged ghost of the former kind", "-", "checksum", former.substr(0, former.size() - 1) + "x"},
      {"a ghost of the former kind of another level", "-", "level 4", kelvane::EncodeGhostFile(StraightRun(4, route))},
  };
  const std::string file = kelvane::GhostPath(dataDir, 1);
  const std::string formerFile = kelvane::FormerGhostPath(dataDir, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(formerFile, ec);
    if (c.bytes != "-") WriteAll(file, c.bytes);
    if (c.formerBytes != "-") WriteAll(formerFile, c.formerBytes);
    LogCapture log;
    Open(1);
    EXPECT_FALSE(ghost->riding());
    EXPECT_FALSE(ghost->rider->activeSelf());
    Frames(30);  // the race goes on
    int lines = 0;
    for (const std::string& l : log.lines()) lines += l.rfind("ghost:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 1) << log.Joined();
    EXPECT_TRUE(log.Contains(c.says)) << log.Joined();
  }
}

// A ghost kept before best runs became replays still rides, and the next
// best run kept replaces it.
TEST_F(GhostRace, AGhostOfTheFormerKindRidesUntilTheNextBestRunReplacesIt) {
  const float route = RouteLength(1);
  const std::string former = kelvane::FormerGhostPath(dataDir, 1);
  WriteAll(former, kelvane::EncodeGhostFile(StraightRun(1, route)));
  Open(1);
  EXPECT_TRUE(ghost->riding());
  ASSERT_TRUE(kelvane::SaveGhost(dataDir, StraightRun(1, route, kv::Vec3(1, 0.5f, 0)), RaceOf(1)));
  EXPECT_FALSE(fs::exists(former));
  Open(1);
  ASSERT_TRUE(ghost->riding());
  EXPECT_EQ(ghost->ghost().At(0).position, kv::Vec3(1, 0.5f, 0));
}

// A win slower than the stored best leaves the kept ghost as it was.
TEST_F(GhostRace, OnlyARunThatBeatsTheStoredBestIsKept) {
  const std::string file = kelvane::GhostPath(dataDir, 1);
  ASSERT_TRUE(kelvane::SaveGhost(dataDir, StraightRun(1, RouteLength(1)), RaceOf(1)));
  const std::string before = ReadAll(file);
  world.store().SetInt(keys::BestTime(1), 100);  // a second: no ride beats it
  world.store().SetInt(kelvane::kGhostsKey, keys::kOff);
  Open(1);
  ParkRiders();
  ASSERT_TRUE(Ride(Decided, 240, 1.0 / 60.0));
  ASSERT_EQ(Constant_Init::gameState, GameState::kWon);
  Advance(4);  // the result routine and the win panel
  EXPECT_EQ(world.store().GetInt(keys::Stars(1), 0), 3) << "the result is stored";
  EXPECT_EQ(world.store().GetInt(keys::BestTime(1), 0), 100);
  EXPECT_FALSE(ghost->saved());
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_TRUE(Strays(fs::path(file).parent_path().string()).empty());
}

// The pose track keeps a run to well under a millimetre, through a put-back
// hundreds of metres away, and blends between its steps.
TEST(GhostTrack, RoundTripsCompactlyAndBlendsBetweenSteps) {
  std::vector<GhostPose> poses;
  for (int i = 0; i < 500; ++i) {
    const float t = static_cast<float>(i) * 0.01f;
    kv::Vec3 p(120.0f * std::sin(t * 0.3f), 0.4f + 0.05f * std::sin(t * 9), -3000.0f + 28.0f * t);
    if (i >= 300) p += kv::Vec3(-650, 12, 400);  // put back on the route far away
    poses.push_back({p, kv::math::FromEuler(kv::Vec3(3 * std::sin(t), 40 * t, 25 * std::sin(t * 2)))});
  }
  const std::string bytes = kelvane::EncodePoseTrack(poses);
  EXPECT_LT(bytes.size(), poses.size() * 15);
  std::vector<GhostPose> back;
  std::string error;
  ASSERT_TRUE(kelvane::DecodePoseTrack(bytes, back, error)) << error;
  ASSERT_EQ(back.size(), poses.size());
  for (size_t i = 0; i < poses.size(); ++i) {
    EXPECT_LT(glm::distance(back[i].position, poses[i].position), 0.001f) << i;
    EXPECT_LT(DegreesBetween(back[i].rotation, poses[i].rotation), 0.01f) << i;
  }
  GhostRun run;
  run.poses = {{kv::Vec3(0), {1, 0, 0, 0}}, {kv::Vec3(0, 0, 0.3f), kv::math::FromEuler(kv::Vec3(0, 10, 0))}};
  EXPECT_NEAR(run.At(0.0025).position.z, 0.075f, 1e-5f);
  EXPECT_NEAR(DegreesBetween(run.At(0.005).rotation, kv::math::FromEuler(kv::Vec3(0, 5, 0))), 0.0f, 0.01f);
  EXPECT_EQ(run.At(-1).position, kv::Vec3(0));
  EXPECT_EQ(run.At(5).position, kv::Vec3(0, 0, 0.3f));
}

}  // namespace
}  // namespace kvtest
