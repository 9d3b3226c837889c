// Helpers shared by the audio tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/clip.h"
#include "platform/core/log.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace kv::audio::testing {

using kvtest::LogCapture;
using kvtest::TempDir;

// Samples are interleaved, with the same half-amplitude wave in each channel, so peaks stay inside
// the -1 to 1 range. The frame count is cut to a whole number: 0.5 s at 22050 Hz gives 11025
// frames, twice that many samples in stereo.
inline std::vector<float> Sine(float seconds, int channels, int sampleRate, float hz = 440.0f) {
  const int frames = int(seconds * float(sampleRate));
  std::vector<float> s(size_t(frames) * size_t(channels));
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      s[size_t(i * channels + c)] = 0.5f * std::sin(6.2831853f * hz * float(i) / float(sampleRate));
    }
  }
  return s;
}

inline Clip Tone(float seconds, int channels = 1) {
  return Clip::FromSamples(Sine(seconds, channels, 44100), channels, 44100, "tone");
}

}  // namespace kv::audio::testing
