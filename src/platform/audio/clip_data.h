// What a Clip holds; shared by the clip loader and the device (private).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::audio::detail {

struct ClipData {
  std::uint64_t id = 0;               // unique per clip made, keys the device's buffer cache
  std::string name;
  int channels = 0;                   // 1 or 2
  int sampleRate = 0;                 // frames per second
  std::vector<std::int16_t> samples;  // interleaved
  std::int64_t silentFrames = 0;      // length of a clip made without samples (Clip::Silent)

  std::int64_t Frames() const {
    if (samples.empty()) return silentFrames;
    return channels ? std::int64_t(samples.size()) / channels : 0;
  }
  float Length() const { return sampleRate ? float(double(Frames()) / sampleRate) : 0.0f; }
};

}  // namespace kv::audio::detail
