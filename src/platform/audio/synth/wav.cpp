/*
 * Maps each Sound to its file stem, generator and expected shape, and writes sounds as 16-bit WAV
 * files. WriteAllWavs ties these together: it makes the folder, has GenerateAll render the whole
 * set, then names and writes the results one by one. kAllSounds is the shared index, so entry i of
 * the rendered array belongs to kAllSounds[i].
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>

#include "platform/audio/synth/synth.h"
#include "platform/core/log.h"

namespace kv::audio::synth {
namespace {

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

std::string_view Name(Sound sound) {
  switch (sound) {
    case Sound::EngineLoop: return "engine_loop";
    case Sound::SkidLoop: return "skid_loop";
    case Sound::UiClick: return "ui_click";
    case Sound::Crash: return "crash";
    case Sound::CountdownTick: return "countdown_tick";
    case Sound::CountdownGo: return "countdown_go";
    case Sound::Boost: return "boost";
    case Sound::CrowdCheer: return "crowd_cheer";
    case Sound::LoseJingle: return "lose_jingle";
    case Sound::MenuMusic: return "music_menu";
    case Sound::RaceMusic: return "music_race";
  }
  return "unknown";
}

Pcm Generate(Sound sound) {
  switch (sound) {
    case Sound::EngineLoop: return EngineLoop();
    case Sound::SkidLoop: return SkidLoop();
    case Sound::UiClick: return UiClick();
    case Sound::Crash: return Crash();
    case Sound::CountdownTick: return CountdownTick();
    case Sound::CountdownGo: return CountdownGo();
    case Sound::Boost: return Boost();
    case Sound::CrowdCheer: return CrowdCheer();
    case Sound::LoseJingle: return LoseJingle();
    case Sound::MenuMusic: return MenuMusic();
    case Sound::RaceMusic: return RaceMusic();
  }
  return {};
}

// A change to a generator's length, channels or loop flag must be repeated here. Seconds are cut
// down to whole frames: 0.045 s is 1984.5 frames and gives 1984.
Shape ShapeOf(Sound sound) {
  // The lengths the generators make (a test holds them to it).
  const auto mono = [](float seconds, bool loop = false) { return Shape{std::int64_t(seconds * float(kSampleRate)), 1, loop}; };
  switch (sound) {
    case Sound::EngineLoop: return {2 * kSampleRate, 1, true};
    case Sound::SkidLoop: return mono(1.5f, true);
    case Sound::UiClick: return mono(0.045f);
    case Sound::Crash: return mono(1.6f);
    case Sound::CountdownTick: return mono(0.18f);
    case Sound::CountdownGo: return mono(0.75f);
    case Sound::Boost: return mono(0.9f);
    case Sound::CrowdCheer: return {std::int64_t(3.5f * float(kSampleRate)), 2, false};
    case Sound::LoseJingle: return mono(2.6f);
    case Sound::MenuMusic: return MenuMusicShape();
    case Sound::RaceMusic: return RaceMusicShape();
  }
  return {};
}

std::array<Pcm, kSoundCount> GenerateAll() {
  std::array<std::future<Pcm>, kSoundCount> jobs;
  // The async policy forces a thread per sound; the default policy could defer the work until
  // get() and run it serially.
  for (size_t i = 0; i < kAllSounds.size(); ++i) jobs[i] = std::async(std::launch::async, Generate, kAllSounds[i]);
  std::array<Pcm, kSoundCount> all;
  // Collecting by index keeps the order whichever job ends first. get() also rethrows an exception
  // from a generator.
  for (size_t i = 0; i < kAllSounds.size(); ++i) all[i] = jobs[i].get();
  return all;
}

bool WriteWav(const std::string& path, const Pcm& pcm) {
  // Channels are checked before the modulo that divides by them. An empty sample list passes and
  // gives a file with just the header.
  if ((pcm.channels != 1 && pcm.channels != 2) || pcm.sampleRate <= 0 ||
      pcm.samples.size() % size_t(pcm.channels) != 0) {
    Log("audio: cannot write '" + path + "': not a mono or stereo sound");
    return false;
  }
  const auto dataBytes = std::uint32_t(pcm.samples.size() * 2);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  // The header is 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data tag and size, which
  // makes the 44 reserved above.
  PutTag(bytes, "RIFF");
  Put32(bytes, 36 + dataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  Put32(bytes, 16);
  Put16(bytes, 1);  // integer PCM
  Put16(bytes, unsigned(pcm.channels));
  Put32(bytes, std::uint32_t(pcm.sampleRate));
  // Bytes per second, then bytes per frame: stereo at 44100 gives 176400 and 4.
  Put32(bytes, std::uint32_t(pcm.sampleRate * pcm.channels * 2));
  Put16(bytes, unsigned(pcm.channels * 2));
  Put16(bytes, 16);
  PutTag(bytes, "data");
  Put32(bytes, dataBytes);
  for (float v : pcm.samples) {
    const float x = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps both ends in 16-bit range: -1 becomes -32767, which is stored as the
    // bytes 01 80.
    Put16(bytes, unsigned(std::uint16_t(std::int16_t(std::lrint(x * 32767.0f)))));
  }

  // The smart pointer closes the file on both the failure and success returns, and skips fclose if
  // the open failed.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    Log("audio: cannot write '" + path + "'");
    return false;
  }
  return true;
}

bool WriteAllWavs(const std::string& dir) {
  std::error_code ec;
  // The error_code overload reports failure without throwing. Its return value is no use as a
  // test, being false for a folder that already exists, so the check below asks for the directory
  // itself.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    Log("audio: cannot make the folder '" + dir + "'");
    return false;
  }
  const std::array<Pcm, kSoundCount> all = GenerateAll();
  bool ok = true;
  for (size_t i = 0; i < kAllSounds.size(); ++i) {
    const std::filesystem::path file = std::filesystem::path(dir) / (std::string(Name(kAllSounds[i])) + ".wav");
    // WriteWav stands left of && so that it still runs after an earlier failure; one bad file
    // doesn't stop the others, but the result is false.
    ok = WriteWav(file.string(), all[i]) && ok;
  }
  return ok;
}

}  // namespace kv::audio::synth
