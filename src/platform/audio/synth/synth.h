// The game's sounds, made from maths at start-up: no sample files ship.
// Every generator is deterministic (fixed seeds) and returns float PCM;
// turn it into a playable clip with audio::Clip::FromSamples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::audio::synth {

inline constexpr int kSampleRate = 44100;  // frames per second of every sound made here

// The engine loop's fundamental at pitch 1, in hertz. The game pitches the
// loop between 0.6 and 2.2 with the rpm (66 Hz to 242 Hz).
inline constexpr float kEngineBaseHz = 110.0f;

struct Pcm {
  std::vector<float> samples;  // interleaved, full scale is 1
  int channels = 1;            // 1 mono, 2 stereo
  int sampleRate = kSampleRate;
  bool loop = false;           // made to loop: the last frame runs into the first

  std::int64_t Frames() const { return channels ? std::int64_t(samples.size()) / channels : 0; }
  float Seconds() const { return sampleRate ? float(double(Frames()) / sampleRate) : 0.0f; }
};

enum class Sound {
  EngineLoop,     // motorbike engine, loop, pitch with rpm
  SkidLoop,       // tyre squeal, loop
  UiClick,        // button press
  Crash,          // explosion / crash: noise burst, thump, metal
  CountdownTick,  // 3, 2, 1
  CountdownGo,    // go! (an octave above the tick)
  Boost,          // pickup / boost whoosh
  CrowdCheer,     // cheering crowd for a win, stereo
  LoseJingle,     // short sad jingle for a loss
  MenuMusic,      // cheerful menu tune, stereo loop
  RaceMusic,      // driving race tune, stereo loop
};
inline constexpr int kSoundCount = 11;

inline constexpr std::array<Sound, kSoundCount> kAllSounds = {
    Sound::EngineLoop, Sound::SkidLoop,   Sound::UiClick,    Sound::Crash,     Sound::CountdownTick, Sound::CountdownGo,
    Sound::Boost,      Sound::CrowdCheer, Sound::LoseJingle, Sound::MenuMusic, Sound::RaceMusic,
};

// File stem for a sound, e.g. "engine_loop".
std::string_view Name(Sound sound);

Pcm Generate(Sound sound);

// What Generate(sound) gives, without making the samples (a silent device
// needs only the lengths).
struct Shape {
  std::int64_t frames = 0;
  int channels = 1;
  bool loop = false;
};
Shape ShapeOf(Sound sound);
// Every sound, in kAllSounds order, made on parallel threads (the generators
// share nothing): start-up waits only for the slowest one.
std::array<Pcm, kSoundCount> GenerateAll();

Pcm EngineLoop();
Pcm SkidLoop();
Pcm UiClick();
Pcm Crash();
Pcm CountdownTick();
Pcm CountdownGo();
Pcm Boost();
Pcm CrowdCheer();
Pcm LoseJingle();
Pcm MenuMusic();
Pcm RaceMusic();
Shape MenuMusicShape();
Shape RaceMusicShape();

// 16-bit PCM WAV. Returns false (and logs a line) if the file cannot be written.
bool WriteWav(const std::string& path, const Pcm& pcm);
// Writes every sound as <dir>/<Name>.wav, making dir if needed.
bool WriteAllWavs(const std::string& dir);

}  // namespace kv::audio::synth
