// The engine's audio: one Device (OpenAL, or a silent null backend that keeps
// every call valid and tracks what would be playing), Sources that play Clips,
// and one listener.
//
// Units and frame: positions and distances are world metres in the game's
// frame (x right, y up, z forward, left-handed); the device converts to
// OpenAL's right-handed frame by negating z. Volumes are linear gains in
// [0, 1]; pitch is a playback rate (> 0, 2 = an octave up and twice as fast);
// times are seconds.
//
// Spatial sources fade linearly with distance: full volume up to minDistance,
// silent from maxDistance on (OpenAL's AL_LINEAR_DISTANCE_CLAMPED). Stereo
// clips are never panned or attenuated by OpenAL: use mono clips for 3D.
//
// All calls come from one thread (the game's main thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/clip.h"
#include "platform/core/math.h"

namespace kv::audio {

namespace detail {
class DeviceImpl;
}

enum class Backend {
  Auto,    // try OpenAL, fall back to Null (only as a request)
  OpenAl,  // a real OpenAL device (OpenAL Soft's own null driver counts as one)
  Null,    // silent: state is tracked and time advances with Device::Update
};

struct DeviceSettings {
  Backend backend = Backend::Auto;  // Auto, or Null to stay silent (OpenAl acts as Auto)
  std::string deviceName;           // OpenAL device name; empty for the system default
  int oneShotVoices = 32;           // voices shared by all one-shots, count (3..200)
  // The mix: every sound summed, times mixGain (linear, 0..1: the headroom
  // that sets the average level) and the master volume, then through
  // OpenAL Soft's output limiter, so that no sample clips.
  float mixGain = 0.48f;
  bool limiter = true;
};

struct SourceSettings {
  float volume = 1.0f;         // linear gain, 0..1
  float pitch = 1.0f;          // playback rate, > 0 (1 = as recorded)
  bool loop = false;           // restart at the end of the clip
  bool mute = false;           // keep playing, silently
  float spatialBlend = 0.0f;   // 0 = 2D (no panning, no roll-off), 1 = 3D; rounded to 0 or 1
  float minDistance = 1.0f;    // world metres: full volume up to here
  float maxDistance = 500.0f;  // world metres: silent from here on
};

// What a source is doing, as the backend reports it (read back from OpenAL
// when there is a device).
struct SourceState {
  bool playing = false;     // the source's own clip is playing (not paused)
  bool paused = false;      // paused part-way
  Clip clip;                // the source's own clip
  float volume = 1.0f;      // the volume set, 0..1
  float outputGain = 1.0f;  // the gain the backend plays at (0 when muted), 0..1
  float pitch = 1.0f;       // playback rate
  bool loop = false;
  bool muted = false;
  bool spatial = false;     // 3D (spatial blend rounded to 1)
  Vec3 position{0.0f};      // world metres, game frame
  float time = 0.0f;        // seconds into the clip
  int oneShotsStarted = 0;  // one-shots started since the source was made
  int oneShotsPlaying = 0;  // one-shots still sounding
};

class Source;

class Device {
 public:
  explicit Device(const DeviceSettings& settings = {});
  // Closes OpenAL. Sources still alive keep working on the null backend.
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // OpenAl or Null: what is running now (a lost device falls back to Null).
  Backend ActiveBackend() const;
  // The OpenAL device's name, or "null".
  std::string Name() const;

  Source CreateSource(const SourceSettings& settings = {});

  // A fire-and-forget 3D sound at a point, from the one-shot voices.
  void PlayClipAtPoint(const Clip& clip, const Vec3& position, float volume = 1.0f);

  // The listener: position in world metres, rotation whose forward (+z) is
  // where it looks and whose +y is its up.
  void SetListener(const Vec3& position, const Quat& rotation);
  Vec3 ListenerPosition() const;
  Quat ListenerRotation() const;

  // Gain applied to everything, 0..1.
  void SetMasterVolume(float volume);
  float MasterVolume() const;

  // Suspends all output (the app went to the background) and resumes it.
  void SetSuspended(bool suspended);
  bool Suspended() const;

  // Once a frame: frees finished one-shot voices, advances the null backend's
  // playback by dt seconds, and falls back to Null if the device was lost.
  void Update(float dt);

  // Voices sounding now: sources' own clips plus one-shots.
  int PlayingVoices() const;

 private:
  std::shared_ptr<detail::DeviceImpl> impl_;
};

// A sound emitter. Move-only; destroying it stops everything it plays. A
// default-constructed Source is detached: every call is a no-op.
class Source {
 public:
  Source() = default;
  ~Source();
  Source(Source&& other) noexcept;
  Source& operator=(Source&& other) noexcept;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool Valid() const { return device_ != nullptr; }

  // Changing the clip stops the source.
  void SetClip(const Clip& clip);
  Clip GetClip() const;

  void Apply(const SourceSettings& settings);
  SourceSettings Settings() const;
  void SetVolume(float volume);
  void SetPitch(float pitch);
  void SetLoop(bool loop);
  void SetMute(bool mute);
  void SetSpatialBlend(float blend);
  void SetDistances(float minDistance, float maxDistance);
  // World metres, game frame. Moves the source's one-shots along.
  void SetPosition(const Vec3& position);

  // Starts the clip from the start (or from SetTime's position when stopped).
  void Play();
  // Stops the clip and the one-shots; the time goes back to 0.
  void Stop();
  // Pauses the clip and the one-shots; UnPause carries on from there.
  void Pause();
  void UnPause();
  bool IsPlaying() const;

  // Plays a clip over this source without replacing its own clip, at
  // volume * volumeScale, with the source's pitch, position and mute.
  void PlayOneShot(const Clip& clip, float volumeScale = 1.0f);

  // Seconds into the clip.
  float Time() const;
  void SetTime(float seconds);

  SourceState State() const;

 private:
  friend class Device;
  Source(std::shared_ptr<detail::DeviceImpl> device, std::uint32_t id);
  void Release();

  std::shared_ptr<detail::DeviceImpl> device_;
  std::uint32_t id_ = 0;
};

}  // namespace kv::audio
