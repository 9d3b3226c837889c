/*
 * Keeps one process-wide list of sounds, searched linearly by name.
 */
#include "platform/audio/generated_sounds.h"

#include <algorithm>

namespace kv::audio {
namespace {

std::vector<GeneratedSound>& Sounds() {
  // Built on first call, so static registrars in other files can use it whatever their
  // initialisation order.
  static std::vector<GeneratedSound> sounds;
  return sounds;
}

}  // namespace

void RegisterGeneratedSound(GeneratedSound sound) {
  auto& sounds = Sounds();
  auto it = std::find_if(sounds.begin(), sounds.end(), [&](const GeneratedSound& s) { return s.name == sound.name; });
  if (it != sounds.end())
    *it = std::move(sound);
  else
    sounds.push_back(std::move(sound));
}

// Registering another sound may move the list's storage and invalidate this pointer.
const GeneratedSound* FindGeneratedSound(std::string_view name) {
  for (const GeneratedSound& s : Sounds())
    if (s.name == name) return &s;
  return nullptr;
}

const std::vector<GeneratedSound>& GeneratedSounds() { return Sounds(); }

}  // namespace kv::audio
