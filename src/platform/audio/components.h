// Sound on objects: AudioSource plays a named clip from its object's place,
// AudioListener marks the ear (with none, the main camera hears).
//
// The fields are read at the end of every frame (by the AudioSystem, after the
// late phase) and on Play / PlayOneShot, so code may simply set them. A source
// that is disabled, whose object is deactivated, or that is destroyed stops.
// In a world without an AudioSystem sources stay silent and never play.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {

class AudioSystem;
namespace detail {
struct AudioRoster;
}

class AudioSource : public Component {
  KV_COMPONENT(AudioSource)
 public:
  std::string clip;            // clip name (see AudioSystem::FindClip); empty = none
  float volume = 1.0f;         // linear gain, 0..1
  float pitch = 1.0f;          // playback rate, > 0 (2 = an octave up)
  bool loop = false;           // restart at the end of the clip
  bool mute = false;           // keep playing, silently
  bool playOnAwake = true;     // play the clip whenever the source is enabled
  float spatialBlend = 0.0f;   // 0 = 2D (no roll-off), 1 = 3D at the object; rounded to 0 or 1
  float minDistance = 1.0f;    // world metres: full volume up to here (3D)
  float maxDistance = 500.0f;  // world metres: silent from here on, linear in between (3D)

  static void Reflect(Fields<AudioSource>& f);
  AudioSource() = default;
  ~AudioSource() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Plays the clip from the start (from SetClipTime's point when stopped).
  void Play();
  // Stops the clip and the one-shots; the clip time goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // Plays another clip over this one, at volume x volumeScale, from this source.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
  // Seconds into the clip (`time` is the component's clock, hence the name).
  float clipTime() const;
  void SetClipTime(float seconds);

  // What the backend plays (also with the null backend).
  audio::SourceState State() const;
  // Pushes the fields and the object's position to the voice; the audio
  // system does it every frame.
  void Sync();

 private:
  AudioSystem* System() const;
  // Joins the world's audio system and makes the voice; false if there is none.
  bool Bind();
  void Leave();

  std::shared_ptr<detail::AudioRoster> roster_;
  audio::Source voice_;
  std::string voiceClip_;          // name of the clip on the voice
  audio::SourceSettings applied_;  // what the voice was last given
};

class AudioListener : public Component {
  KV_COMPONENT(AudioListener)
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Leave();
  std::shared_ptr<detail::AudioRoster> roster_;
};

}  // namespace kv
