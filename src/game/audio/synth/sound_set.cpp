// The sound set by name, and its registration with the engine's audio:
// every sound below is findable as a clip from the first frame on.
#include <algorithm>
#include <filesystem>
#include <future>

#include "game/audio/synth/synth.h"
#include "platform/audio/generated_sounds.h"
#include "platform/core/log.h"

namespace kelvane::synth {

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

Shape ShapeOf(Sound sound) {
  // The lengths the generators make (a test holds them to it).
  const auto mono = [](float seconds, bool loop = false) { return Shape{std::int64_t(seconds * float(kSampleRate)), 1, loop, kSampleRate}; };
  switch (sound) {
    case Sound::EngineLoop: return {2 * kSampleRate, 1, true, kSampleRate};
    case Sound::SkidLoop: return mono(1.5f, true);
    case Sound::UiClick: return mono(0.045f);
    case Sound::Crash: return mono(1.6f);
    case Sound::CountdownTick: return mono(0.18f);
    case Sound::CountdownGo: return mono(0.75f);
    case Sound::Boost: return mono(0.9f);
    case Sound::CrowdCheer: return {std::int64_t(3.5f * float(kSampleRate)), 2, false, kSampleRate};
    case Sound::LoseJingle: return mono(2.6f);
    case Sound::MenuMusic: return MenuMusicShape();
    case Sound::RaceMusic: return RaceMusicShape();
  }
  return {};
}

std::array<Pcm, kSoundCount> GenerateAll() {
  std::array<std::future<Pcm>, kSoundCount> jobs;
  for (size_t i = 0; i < kAllSounds.size(); ++i) jobs[i] = std::async(std::launch::async, Generate, kAllSounds[i]);
  std::array<Pcm, kSoundCount> all;
  for (size_t i = 0; i < kAllSounds.size(); ++i) all[i] = jobs[i].get();
  return all;
}

bool WriteAllWavs(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    kv::Log("audio: cannot make the folder '" + dir + "'");
    return false;
  }
  const std::array<Pcm, kSoundCount> all = GenerateAll();
  bool ok = true;
  for (size_t i = 0; i < kAllSounds.size(); ++i) {
    const std::filesystem::path file = std::filesystem::path(dir) / (std::string(Name(kAllSounds[i])) + ".wav");
    ok = kv::audio::dsp::WriteWav(file.string(), all[i]) && ok;
  }
  return ok;
}

namespace {

// The main menu's music goes first: sounds are made in the background in
// this order from the start of a launch, and the menu's first frame plays it.
// The songs (4.8 MB of samples each, and as much again in the sound device
// while one plays) live only while a source holds them: the menu's is let go
// for a race and made again for the next menu; the race song, which only the
// classic splash plays, is made when a scene with it loads.
[[maybe_unused]] const bool kRegistered = [] {
  std::array<Sound, kSoundCount> order = kAllSounds;
  std::stable_partition(order.begin(), order.end(), [](Sound s) { return s == Sound::MenuMusic; });
  for (const Sound sound : order) {
    const bool song = sound == Sound::MenuMusic || sound == Sound::RaceMusic;
    kv::audio::RegisterGeneratedSound({.name = std::string(Name(sound)),
                                       .shape = [sound] { return ShapeOf(sound); },
                                       .make = [sound] { return Generate(sound); },
                                       .keep = !song,
                                       .atLaunch = sound != Sound::RaceMusic});
  }
  return true;
}();

}  // namespace

}  // namespace kelvane::synth
