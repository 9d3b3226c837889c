// The world's audio service: owns the audio device, finds clips by name and,
// once a frame after the late phase, puts the listener on the active
// AudioListener (or the main camera) and moves every spatial source to its
// object. Add it to the world before the first scene loads; the components
// find it with world().service<kv::AudioSystem>().
//
// Clip names: the generated sounds by their names (generated_sounds.h; made
// at first use or ahead of it on a background thread with GenerateAll or
// Prefetch; a long one only lives while a clip of it is held), then clips
// registered from code, then the files
// <content root>/audio/<name>.wav or .ogg. An unknown name gives a null clip
// (it plays nothing) and one log line.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/subsystem.h"

namespace kv {

class AudioListener;
class AudioSource;
class AudioSystem;
class Transform;

namespace detail {
// The live audio components of one audio system. The components share it, so
// that one outliving the system (a world tears down after its services) can
// still leave it safely.
struct AudioRoster {
  AudioSystem* system = nullptr;          // null once the system is gone
  std::vector<AudioSource*> sources;      // every bound source, enabled or not
  std::vector<AudioListener*> listeners;  // enabled listeners, in the order they were enabled
};
}  // namespace detail

struct AudioSettings {
  audio::Backend backend = audio::Backend::Auto;  // Null for headless runs and tests
  std::string contentRoot;                        // folder holding audio/; empty = the current world's content root
  float masterVolume = 1.0f;                      // linear gain on everything, 0..1
  int oneShotVoices = 32;                         // voices shared by all one-shots, count
};

class AudioSystem : public Subsystem {
 public:
  explicit AudioSystem(const AudioSettings& settings = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  audio::Device& device() { return device_; }
  const audio::Device& device() const { return device_; }

  // The clip of that name (see the top of this file); cached.
  audio::Clip FindClip(std::string_view name);
  // Makes a clip findable by name (code-built sounds); replaces one of the same name.
  void RegisterClip(const std::string& name, const audio::Clip& clip);
  // Starts making every generated sound not made yet on one background
  // thread, in the order they were registered, and returns at once. A clip
  // asked for meanwhile is made by the asker if the thread has not reached it
  // (or waited for, if the thread is making it). Shared by every audio system
  // of the process; a second call does nothing. A run with sound calls it at
  // the start of its boot, so the sounds are made on a second core while the
  // window and the GL context come up. Sounds not made at launch
  // (GeneratedSound::atLaunch) wait for their first use or a Prefetch.
  static void GenerateAll();
  // True when the clip of that name can be had at once; otherwise false, and
  // a generated sound not made yet (or let go since) starts being made on the
  // background thread, for FindClip to find once this says true.
  bool Prefetch(std::string_view name);
  // Not needed for a while: a generated sound that is not kept stays only
  // while a clip of it is held (a kept one, or any other clip, stays).
  void LetGo(std::string_view name);

  void SetMasterVolume(float volume);
  float masterVolume() const;

  // The transform the listener was put on in the last frame; null when there
  // was neither an enabled listener nor a camera.
  const Transform* listenerTransform() const { return listenerAt_; }

  void AfterLateUpdate(World& world) override;

  // For the components: a new voice on the device, and the roster they join.
  audio::Source CreateVoice(const audio::SourceSettings& settings) { return device_.CreateSource(settings); }
  const std::shared_ptr<detail::AudioRoster>& roster() const { return roster_; }

 private:
  audio::Clip LoadFile(const std::string& name);

  AudioSettings settings_;
  audio::Device device_;
  std::shared_ptr<detail::AudioRoster> roster_;
  std::map<std::string, audio::Clip, std::less<>> clips_;  // registered and file clips, null ones too
  const Transform* listenerAt_ = nullptr;
};

}  // namespace kv
