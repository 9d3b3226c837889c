// The crash sound: a sound source of the race scene that plays the crash
// clip once for every crash the player's bike raises (HitWalls::crashSounds)
// while the effects are on, and keeps quiet on the pause and result screens.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class AudioSource;
}

namespace kelvane {

class CrashSound : public kv::Component {
  KV_COMPONENT(CrashSound)
 public:
  static constexpr float kVolume = 0.7f;  // linear gain of the crash clip

  std::string crash = "crash";        // clip played at a crash
  kv::AudioSource* source = nullptr;  // own object's (found at creation when not set)

  static void Reflect(kv::Fields<CrashSound>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace kelvane
