// Replay files: a header and a track of step records, written and read back
// exactly; anything but a whole file of this format refused with one line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/runtime/replay.h"

namespace {

kv::ReplayData Sample() {
  kv::ReplayData d;
  d.header.scene = "level_6";
  d.header.seed = 11;
  d.header.gameVersion = "0.1.0";
  d.header.contentHash = 0x0123456789abcdefull;
  d.header.width = 1280;
  d.header.height = 720;
  d.fields = 4;
  // Runs, changes of one field and of several, wrapping deltas and the extremes of the field.
  const std::vector<std::array<int32_t, 4>> steps = {
      {0, 0, 0, 0},        {0, 0, 0, 0},       {5, 0, 0, 0},     {-1024, 0, 0, 0},     {-1024, 3, 1024, 9},
      {-1024, 3, 1024, 9}, {INT32_MAX, 0, 0, 0}, {INT32_MIN, -7, 0, 255}, {0, 0, 0, 2},
  };
  for (const auto& s : steps) d.steps.insert(d.steps.end(), s.begin(), s.end());
  for (int i = 0; i < 1000; ++i) d.steps.insert(d.steps.end(), {0, 0, 0, 2});  // a long wait behind an alert
  d.frames = {100, 100, 167, 166, 167, 2500, 10};  // frame times in tenths of a millisecond
  d.extra["POSE"] = std::string("\0\1\2 a later section", 20);
  return d;
}

TEST(ReplayFile, ReadsBackWhatItWrote) {
  const kv::ReplayData d = Sample();
  const std::string bytes = kv::EncodeReplay(d);
  kv::ReplayData back;
  std::string error;
  ASSERT_TRUE(kv::DecodeReplay(bytes, "r.replay", back, error)) << error;
  EXPECT_EQ(back.header.format, kv::kReplayFormat);
  EXPECT_EQ(back.header.scene, d.header.scene);
  EXPECT_EQ(back.header.seed, d.header.seed);
  EXPECT_EQ(back.header.gameVersion, d.header.gameVersion);
  EXPECT_EQ(back.header.contentHash, d.header.contentHash);
  EXPECT_EQ(back.header.width, d.header.width);
  EXPECT_EQ(back.header.height, d.header.height);
  EXPECT_EQ(back.fields, d.fields);
  EXPECT_EQ(back.steps, d.steps);
  EXPECT_EQ(back.frames, d.frames);
  EXPECT_EQ(back.extra, d.extra) << "a section this game does not read is kept";
  EXPECT_FALSE(back.clock.has_value());
  EXPECT_TRUE(back.random.empty());
  EXPECT_LT(bytes.size(), 200u) << "a thousand equal steps are one run";
}

// A run that began part-way through a session keeps the clock and the random
// generator as they stood; a replay puts them back, bit for bit.
TEST(ReplayFile, KeepsAndPutsBackTheClockAndTheRandomGeneratorARunBeganWith) {
  kv::World before;
  before.Seed(99);
  for (int i = 0; i < 37; ++i) before.Frame(1.0 / 60.0);  // a clock no fixed step lands on
  for (int i = 0; i < 1000; ++i) before.RandomValue();
  kv::ReplayData d = Sample();
  kv::KeepReplayStart(d, before, before.random());
  kv::ReplayData back;
  std::string error;
  ASSERT_TRUE(kv::DecodeReplay(kv::EncodeReplay(d), "r.replay", back, error)) << error;
  kv::World after;
  after.Seed(back.header.seed);
  kv::ApplyReplayStart(back, after);
  const kv::Time& a = before.time();
  const kv::Time& b = after.time();
  EXPECT_EQ(b.time, a.time);
  EXPECT_EQ(b.fixedTime, a.fixedTime);
  EXPECT_EQ(b.realtimeSinceStartup, a.realtimeSinceStartup);
  EXPECT_EQ(b.fixedStepCount, a.fixedStepCount);
  EXPECT_EQ(b.inputStepCount, a.inputStepCount);
  EXPECT_EQ(b.frameCount, a.frameCount);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(after.RandomRange(0, 1 << 30), before.RandomRange(0, 1 << 30));
  before.Frame(1.0 / 60.0);
  after.Frame(1.0 / 60.0);
  EXPECT_EQ(after.time().fixedStepCount, before.time().fixedStepCount);
}

// Every way a file can be wrong, each with one line naming the file.
TEST(ReplayFile, RefusesAnythingButAWholeFileOfItsFormat) {
  const std::string good = kv::EncodeReplay(Sample());
  std::string newer = good;
  newer[8] = 3;  // the format number after the magic
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  kv::ReplayData backwards = Sample();
  backwards.clock = kv::Time{};
  backwards.clock->fixedDeltaTime = -0.01;
  kv::ReplayData noState = Sample();
  noState.random = "not a generator's state";
  struct Case {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"", "is not a replay file"},
      {"garbage, not a replay at all", "is not a replay file"},
      {"kelvane-replay 1\n0 0\n", "is a replay of format 1, which this game no longer reads"},
      {newer, "was recorded in replay format 3 by a newer game; this one reads format 2"},
      {good.substr(0, 10), "is cut short"},
      {good.substr(0, good.size() - 1), "is cut short"},
      {good.substr(0, good.size() - 16), "is cut short"},
      {flipped, "r.replay"},
      {good + "x", "has bytes after its end"},
      {kv::EncodeReplay(backwards), "has a damaged clock"},
      {kv::EncodeReplay(noState), "has a damaged random state"},
  };
  for (const Case& c : cases) {
    kv::ReplayData out;
    std::string error;
    EXPECT_FALSE(kv::DecodeReplay(c.bytes, "r.replay", out, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find("r.replay"), 8u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// A rider steering all the time, braking now and then, for an hour of steps.
TEST(ReplayFile, AnHourOfSteeringStaysUnderAMegabyte) {
  kv::ReplayData d;
  d.fields = 4;
  const int steps = 100 * 3600;
  for (int i = 0; i < steps; ++i) {
    const double t = i * 0.01;
    const int32_t steer = static_cast<int32_t>(std::lround(1024 * (0.6 * std::sin(t / 3) + 0.3 * std::sin(1.7 * t))));
    const int32_t brake = (i / 250) % 7 == 0 ? 1024 : 0;
    d.steps.insert(d.steps.end(), {steer, 0, brake, (i / 3000) % 11 == 0 ? 1 : 0});
  }
  const std::string bytes = kv::EncodeReplay(d);
  EXPECT_LT(bytes.size(), 1u << 20);
  std::printf("an hour of steps: %zu bytes\n", bytes.size());
  kv::ReplayData back;
  std::string error;
  ASSERT_TRUE(kv::DecodeReplay(bytes, "hour.replay", back, error)) << error;
  EXPECT_EQ(back.steps, d.steps);
}

}  // namespace
