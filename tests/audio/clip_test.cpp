// Clips from files (written here with libsndfile) and from samples.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "audio_test_helpers.h"
#include "platform/audio/audio.h"
#include "platform/audio/clip.h"

namespace kv::audio {
namespace {

using testing::LogCapture;
using testing::Sine;
using testing::TempDir;

// `samples` is interleaved and `channels` must not be zero, as it divides the sample count.
// sf_writef_float counts frames rather than single samples, so 300 samples on 3 channels must
// report 100 written; a shorter write returns false, as does a file that won't open.
bool WriteSoundFile(const std::string& path, int format, int channels, int rate, const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t frames = sf_count_t(samples.size()) / channels;
  const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
  sf_close(f);
  return ok;
}

TEST(ClipTest, ReadsWavAndOggFiles) {
  struct Case {
    const char* file;
    int format, channels, rate;
    float seconds;
  };
  const Case cases[] = {
      {"mono16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.5f},
      {"stereo_float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 0.1f},
      {"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 0.5f},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<float> written = Sine(c.seconds, c.channels, c.rate);
    const std::string path = dir.File(c.file);
    ASSERT_TRUE(WriteSoundFile(path, c.format, c.channels, c.rate, written));

    const Clip clip = Clip::FromFile(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip.Name(), path);
    EXPECT_EQ(clip.Channels(), c.channels);
    EXPECT_EQ(clip.SampleRate(), c.rate);
    // The vector counts samples across both channels: the stereo case writes 9600 of them, which
    // is 4800 frames.
    EXPECT_EQ(clip.Frames(), std::int64_t(written.size()) / c.channels);
    EXPECT_NEAR(clip.Length(), c.seconds, 1e-3f);
    if (c.format != (SF_FORMAT_OGG | SF_FORMAT_VORBIS)) {  // lossless: the samples come back
      // Vorbis is lossy, so only the WAV cases compare values, within two 16-bit steps. The stride
      // of 97 is odd, so in the stereo file the checks alternate between left and right.
      const auto samples = clip.Samples();
      for (size_t i = 0; i < written.size(); i += 97) EXPECT_NEAR(samples[i] / 32767.0f, written[i], 2.0f / 32767.0f);
    }
  }
}

TEST(ClipTest, UnreadableFilesGiveANullClipAndALogLine) {
  TempDir dir;
  const std::string garbage = dir.File("garbage.wav");
  std::ofstream(garbage) << "this is not a sound file";
  const std::string surround = dir.File("surround.wav");
  // A well-formed WAV whose only trouble is its three channels, so the refusal comes from the
  // channel count and not from a broken file.
  ASSERT_TRUE(WriteSoundFile(surround, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, std::vector<float>(3 * 100, 0.1f)));

  for (const std::string& path : {dir.File("missing.wav"), garbage, surround}) {
    SCOPED_TRACE(path);
    // A fresh capture for each path, so the single line expected below belongs to this file alone.
    LogCapture log;
    const Clip clip = Clip::FromFile(path);
    EXPECT_FALSE(clip);
    EXPECT_EQ(clip.Length(), 0.0f);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count(path), 1);
  }

  // A null clip goes anywhere a clip does.
  LogCapture log;
  DeviceSettings settings;
  settings.backend = Backend::Null;
  Device device(settings);
  Source s = device.CreateSource();
  s.SetClip(Clip::FromFile(dir.File("missing.wav")));
  s.Play();
  s.PlayOneShot(Clip{});
  device.PlayClipAtPoint(Clip{}, Vec3(0.0f));
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(device.PlayingVoices(), 0);
}

TEST(ClipTest, FromSamplesChecksTheLayoutAndClampsFloats) {
  struct Bad {
    const char* what;
    size_t samples;
    int channels, rate;
  };
  // The last entry fails on divisibility: 11 samples over 2 channels would be five and a half
  // frames.
  const Bad bad[] = {
      {"no channels", 10, 0, 44100}, {"three channels", 12, 3, 44100}, {"zero rate", 10, 1, 0},
      {"no samples", 0, 1, 44100},   {"half a stereo frame", 11, 2, 44100},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    LogCapture log;
    const std::vector<float> samples(b.samples, 0.1f);
    EXPECT_FALSE(Clip::FromSamples(samples, b.channels, b.rate, "bad"));
    EXPECT_EQ(log.Count("'bad'"), 1);
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Four samples on two channels make 2 frames. Values beyond full scale clamp to 1 or -1, giving
  // 32767 and -32767 (not -32768), NaN becomes silence, and 0.5 * 32767 = 16383.5 rounds up to
  // 16384.
  const std::vector<float> loud = {1.5f, -1.5f, nan, 0.5f};
  const Clip clip = Clip::FromSamples(loud, 2, 8000, "loud");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.Frames(), 2);
  EXPECT_FLOAT_EQ(clip.Length(), 2.0f / 8000.0f);
  const auto s = clip.Samples();
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -32767);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[3], 16384);
}

}  // namespace
}  // namespace kv::audio
