// Sound made by code: float PCM, and writing it out as a WAV file. Turn it
// into a playable clip with audio::Clip::FromSamples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::audio::dsp {

inline constexpr int kSampleRate = 44100;  // frames per second of the sounds made with this toolkit

struct Pcm {
  std::vector<float> samples;  // interleaved, full scale is 1
  int channels = 1;            // 1 mono, 2 stereo
  int sampleRate = kSampleRate;
  bool loop = false;           // made to loop: the last frame runs into the first

  std::int64_t Frames() const { return channels ? std::int64_t(samples.size()) / channels : 0; }
  float Seconds() const { return sampleRate ? float(double(Frames()) / sampleRate) : 0.0f; }
};

// What a generator gives, without the samples (a silent device needs only
// the lengths).
struct Shape {
  std::int64_t frames = 0;
  int channels = 1;
  bool loop = false;
  int sampleRate = kSampleRate;
};

// 16-bit PCM WAV. Returns false (and logs a line) if the file cannot be written.
bool WriteWav(const std::string& path, const Pcm& pcm);

}  // namespace kv::audio::dsp
