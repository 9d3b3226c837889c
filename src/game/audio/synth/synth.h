// The game's sounds, made from maths at start-up: no sample files ship.
// Every generator is deterministic (fixed seeds) and returns float PCM made
// with the engine's DSP toolkit. Every sound is registered with the audio
// system under its Name, so scenes and code play them by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/dsp/pcm.h"

namespace kelvane::synth {

using kv::audio::dsp::kSampleRate;
using kv::audio::dsp::Pcm;
using kv::audio::dsp::Shape;

// The engine loop's fundamental at pitch 1, in hertz. The game pitches the
// loop between 0.6 and 2.2 with the rpm (66 Hz to 242 Hz).
inline constexpr float kEngineBaseHz = 110.0f;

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

// What Generate(sound) gives, without making the samples.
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

// Writes every sound as <dir>/<Name>.wav, making dir if needed.
bool WriteAllWavs(const std::string& dir);

}  // namespace kelvane::synth
