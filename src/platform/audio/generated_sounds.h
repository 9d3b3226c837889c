// Sounds made by code instead of read from files. A game registers its
// generators once per process, before the first clip is asked for (a
// static registrar does), and the audio system finds them by name ahead of
// registered and file clips: each is made at first use or ahead of it on a
// background thread (AudioSystem::GenerateAll, AudioSystem::Prefetch).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/dsp/pcm.h"

namespace kv::audio {

struct GeneratedSound {
  std::string name;                  // the clip name scenes and code ask for
  std::function<dsp::Shape()> shape;  // the lengths make() gives, without making the samples
  std::function<dsp::Pcm()> make;     // deterministic; may run on any thread
  // Kept for the process once made (short effects), or only while a clip of
  // it is held (a long song: made again when next asked for, once every
  // source let it go).
  bool keep = true;
  // Made in the background from the start of a launch (GenerateAll);
  // otherwise when first asked for or prefetched.
  bool atLaunch = true;
};

// Adds a sound; one of the same name is replaced.
void RegisterGeneratedSound(GeneratedSound sound);
// The sound of that name, or null.
const GeneratedSound* FindGeneratedSound(std::string_view name);
// Every registered sound, in the order they were registered.
const std::vector<GeneratedSound>& GeneratedSounds();

}  // namespace kv::audio
