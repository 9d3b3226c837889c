// The synthesized sounds, checked by numbers since nobody here can listen:
// levels, loop seams, pitch, and the WAV files they are written to.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "audio_test_helpers.h"
#include "game/audio/synth/synth.h"
#include "platform/audio/dsp/analysis.h"
#include "platform/audio/dsp/instruments.h"
#include "platform/audio/generated_sounds.h"

namespace kelvane::synth {
namespace {

using namespace kv::audio::dsp;
using kv::audio::testing::LogCapture;
using kv::audio::testing::TempDir;

struct Expect {
  Sound sound;
  int channels;
  bool loop;
  float minSeconds, maxSeconds;
};

constexpr Expect kExpected[] = {
    {Sound::EngineLoop, 1, true, 1.5f, 3.0f},     {Sound::SkidLoop, 1, true, 1.0f, 3.0f},
    {Sound::UiClick, 1, false, 0.02f, 0.1f},      {Sound::Crash, 1, false, 1.0f, 2.5f},
    {Sound::CountdownTick, 1, false, 0.1f, 0.3f}, {Sound::CountdownGo, 1, false, 0.4f, 1.2f},
    {Sound::Boost, 1, false, 0.5f, 1.5f},         {Sound::CrowdCheer, 2, false, 2.5f, 5.0f},
    {Sound::LoseJingle, 1, false, 1.5f, 3.5f},    {Sound::MenuMusic, 2, true, 16.0f, 30.0f},
    {Sound::RaceMusic, 2, true, 16.0f, 30.0f},
};
static_assert(std::size(kExpected) == kSoundCount);

void PrintTo(const Expect& e, std::ostream* os) { *os << Name(e.sound); }

class SoundTest : public ::testing::TestWithParam<Expect> {};

TEST_P(SoundTest, IsAudibleUnclippedAndJoinsUpCleanly) {
  const Expect& e = GetParam();
  const Pcm pcm = Generate(e.sound);
  EXPECT_EQ(pcm.sampleRate, kSampleRate);
  EXPECT_EQ(pcm.channels, e.channels);
  EXPECT_EQ(pcm.loop, e.loop);
  EXPECT_GE(pcm.Seconds(), e.minSeconds);
  EXPECT_LE(pcm.Seconds(), e.maxSeconds);
  for (float v : pcm.samples) ASSERT_TRUE(std::isfinite(v));
  // A silent device takes the length from ShapeOf without making the sound.
  const Shape shape = ShapeOf(e.sound);
  EXPECT_EQ(shape.frames, pcm.Frames());
  EXPECT_EQ(shape.channels, pcm.channels);
  EXPECT_EQ(shape.loop, pcm.loop);
  // Registered with the audio system under its name, with the same shape.
  const kv::audio::GeneratedSound* registered = kv::audio::FindGeneratedSound(Name(e.sound));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->shape().frames, shape.frames);

  const Levels levels = MeasureLevels(pcm);
  EXPECT_LE(levels.peak, 0.99f);
  EXPECT_GE(levels.peak, 0.3f);   // not left far below the others
  EXPECT_GE(levels.rms, 0.05f);   // -26 dBFS: clearly not silent

  if (e.loop) {
    // Wrapping round is one more step like those around the seam, well
    // inside the largest of them (the loops here sit at a fifth or less).
    const Seam seam = MeasureSeam(pcm);
    EXPECT_LE(seam.jump, 0.5f * seam.nearbyStep) << "seam jump " << seam.jump << ", nearby " << seam.nearbyStep;
  } else {
    // One-shots start and end at rest: no click.
    EXPECT_LE(std::fabs(pcm.samples.front()), 0.01f);
    EXPECT_LE(std::fabs(pcm.samples.back()), 0.01f);
  }

  EXPECT_EQ(Generate(e.sound).samples, pcm.samples) << "fixed seeds: the same sound every time";
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundTest, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<Expect>& param) {
                           return std::string(Name(param.param.sound));
                         });

TEST(SynthCanvasTest, LoopsWrapWhatRunsPastTheEndAndOneShotsDropIt) {
  // The music's tails ring into its first bar through this.
  struct Case {
    bool wrap;
    int start, length;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {true, 7, 6, {1, 1, 1, 0, 0, 0, 0, 1, 1, 1}},
      {false, 7, 6, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {true, 3, 25, {2, 2, 2, 3, 3, 3, 3, 3, 2, 2}},  // longer than the loop: laps twice
      {true, 12, 2, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}},  // starts past the end
  };
  for (const Case& c : cases) {
    Canvas canvas(10, 1, c.wrap);
    canvas.Mix(std::vector<float>(size_t(c.length), 1.0f), c.start, 1.0f, 0.0f);
    EXPECT_EQ(canvas.samples, c.expected) << "start " << c.start << " length " << c.length;
  }
}

TEST(SynthPitchTest, EngineSitsOnItsBaseNoteAndGoIsAnOctaveAboveTheTick) {
  EXPECT_NEAR(FundamentalHz(EngineLoop(), 40.0f, 400.0f), kEngineBaseHz, 1.5f);
  const float tick = FundamentalHz(CountdownTick(), 200.0f, 3000.0f, 4096);
  const float go = FundamentalHz(CountdownGo(), 200.0f, 3000.0f, 4096);
  EXPECT_NEAR(tick, 880.0f, 10.0f);
  EXPECT_NEAR(go / tick, 2.0f, 0.03f);
}

TEST(SynthWavTest, EverySoundReadsBackFromItsWavFile) {
  TempDir dir;
  ASSERT_TRUE(WriteAllWavs(dir.File("sounds")));
  for (Sound s : kAllSounds) {
    SCOPED_TRACE(Name(s));
    const Pcm pcm = Generate(s);
    SF_INFO info{};
    SNDFILE* f = sf_open(dir.File("sounds/" + std::string(Name(s)) + ".wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, pcm.channels);
    EXPECT_EQ(info.samplerate, pcm.sampleRate);
    EXPECT_EQ(info.frames, pcm.Frames());
    std::vector<short> back(size_t(info.frames) * size_t(info.channels));
    EXPECT_EQ(sf_readf_short(f, back.data(), info.frames), info.frames);
    sf_close(f);
    for (size_t i = 0; i < back.size(); i += 101) ASSERT_NEAR(back[i] / 32767.0f, pcm.samples[i], 1.0f / 32767.0f);
  }

  // A folder that cannot be made: false and a line, no throw.
  const std::string blocker = dir.File("a_file");
  std::ofstream(blocker) << "x";
  LogCapture log;
  EXPECT_FALSE(WriteAllWavs(blocker + "/sounds"));
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace kelvane::synth
