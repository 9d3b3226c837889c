/*
 * Builds a complete 16-bit WAV image in memory, a 44-byte header followed by the samples, then
 * writes it to disk in one call. Bad input is refused before the file is opened, so an existing
 * file is not truncated for it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/audio/dsp/pcm.h"
#include "platform/core/log.h"

namespace kv::audio::dsp {
namespace {

// Low byte first, as WAV is little-endian.
void Put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::string& path, const Pcm& pcm) {
  // The channel test comes first, so the modulo never divides by zero.
  if ((pcm.channels != 1 && pcm.channels != 2) || pcm.sampleRate <= 0 ||
      pcm.samples.size() % size_t(pcm.channels) != 0) {
    Log("audio: cannot write '" + path + "': not a mono or stereo sound");
    return false;
  }
  const auto dataBytes = std::uint32_t(pcm.samples.size() * 2);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  // The RIFF size leaves out its own 8-byte tag and size: 44 - 8 = 36, plus the data.
  Put32(bytes, 36 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  Put32(bytes, 16);
  Put16(bytes, 1);  // integer PCM
  Put16(bytes, unsigned(pcm.channels));
  Put32(bytes, std::uint32_t(pcm.sampleRate));
  Put32(bytes, std::uint32_t(pcm.sampleRate * pcm.channels * 2));
  Put16(bytes, unsigned(pcm.channels * 2));
  Put16(bytes, 16);
  PutTag(bytes, "data");
  Put32(bytes, dataBytes);
  for (float v : pcm.samples) {
    // NaN and infinities become silence, since lrint has no usable result for them.
    const float x = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    Put16(bytes, unsigned(std::uint16_t(std::int16_t(std::lrint(x * 32767.0f)))));
  }

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    Log("audio: cannot write '" + path + "'");
    return false;
  }
  return true;
}

}  // namespace kv::audio::dsp
