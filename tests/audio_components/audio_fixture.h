// A headless world with the audio service on the null backend.
#pragma once

#include <string>

#include "platform/audio/audio_system.h"
#include "platform/audio/components.h"
#include "platform/core/world.h"
#include "support/harness.h"

namespace kvtest {

inline kv::AudioSettings NullAudio() {
  kv::AudioSettings s;
  s.backend = kv::audio::Backend::Null;
  return s;
}

class AudioWorldTest : public WorldTest {
 protected:
  AudioWorldTest() { world.AddSubsystem(&audio); }
  ~AudioWorldTest() override { world.RemoveSubsystem(&audio); }

  // An object with a source of `clip`; not played unless `playOnAwake`.
  kv::AudioSource* MakeSource(const std::string& name, const std::string& clip, bool playOnAwake = false) {
    kv::GameObject* o = world.CreateObject(name);
    o->SetActive(false);  // fields are in place before the source wakes, as in a scene load
    auto* s = o->AddComponent<kv::AudioSource>();
    s->clip = clip;
    s->playOnAwake = playOnAwake;
    o->SetActive(true);
    return s;
  }
  int Voices() const { return audio.device().PlayingVoices(); }

  kv::AudioSystem audio{NullAudio()};
};

}  // namespace kvtest
