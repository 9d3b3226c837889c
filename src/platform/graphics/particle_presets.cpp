// Particle looks by name: the game registers its own.
#include <map>

#include "platform/graphics/components.h"

namespace kv {
namespace {

// The map is made at the first call, so presets can be registered from static initialisers in
// whatever order these run.
std::map<std::string, render::EmitterSettings, std::less<>>& Presets() {
  static std::map<std::string, render::EmitterSettings, std::less<>> presets;
  return presets;
}

}  // namespace

void RegisterParticlePreset(const std::string& name, const render::EmitterSettings& settings) {
  Presets()[name] = settings;
}

// An unknown name gives default settings; pass known to tell that apart from a preset registered
// with defaults.
render::EmitterSettings ParticlePreset(const std::string& name, bool* known) {
  const auto& presets = Presets();
  const auto it = presets.find(name);
  if (known) *known = it != presets.end();
  return it != presets.end() ? it->second : render::EmitterSettings{};
}

std::vector<render::EmitterSettings> ParticlePresets() {
  std::vector<render::EmitterSettings> all;
  for (const auto& [name, settings] : Presets()) all.push_back(settings);
  return all;
}

}  // namespace kv
