// The kit's bike sound: a looping engine whose pitch follows speed and revs
// and whose volume rises with the throttle, and a tyre skid whose volume
// follows the wheels' slip. Both play from the bike (3D).
//
// The game's rules on top of the kit:
// - every bike's engine and skid are muted while the game is paused, the race
//   is won or lost, the monitor shows the pause or a result screen, or the
//   effects are switched off (BikeSoundsMuted);
// - on the player's bike, in the single-clip style, each frame with the skid
//   above 0.9 volume adds its length to MonitorState::skidTime, and
//   currentSkidSecondsCount becomes its whole seconds x 1000 (milliseconds,
//   counted in whole seconds). Any bike's sound starting up zeroes skidTime.
//   The player's bike is the one whose object carries a component registered
//   as "CarUserControl" (looked up by type name, so the two need not know
//   each other, and a bike that gets its controls at run time counts from then).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class AudioSource;
class GameObject;
}  // namespace kv

namespace kelvane {

// What the sound follows, read fresh every frame.
struct EngineSoundInput {
  float speed = 0;         // forward speed, world units per second (negative backwards)
  float topSpeed = 1;      // the bike's top speed, world units per second
  float revs = 0;          // engine revs, 0..1 (they drop at each gear change)
  float throttle = 0;      // accelerator, 0..1
  float forwardSlip = 0;   // the grounded wheels' largest share of traction lost (spin or lock), 0..1
  float sidewaysSlip = 0;  // the grounded wheels' fastest sideways slide of the tyre patch, metres per second
};

// Implemented by a component on the bike (or a parent) that feeds the sound
// directly; otherwise the kit's bike controller is read (car_audio_feed.cpp).
class EngineSoundSource {
 public:
  virtual ~EngineSoundSource() = default;
  virtual EngineSoundInput EngineSound() const = 0;
};

// Reads the kit's bike controller on `bike` or above it; false when there is none.
bool ReadBikeController(kv::GameObject& bike, EngineSoundInput& out);

// True while every bike's sound is muted (see the top of this file).
bool BikeSoundsMuted();
// Whether the object carries the player's controls (a "CarUserControl").
bool CarriesUserControl(const kv::GameObject& bike);

// CarAudio::engineSoundStyle.
namespace EngineSoundStyle {
inline constexpr int32_t kSingleClip = 0;  // one engine loop, pitched
inline constexpr int32_t kFourClip = 1;    // low/high x accelerating/decelerating loops, blended
}  // namespace EngineSoundStyle

class CarAudio : public kv::Component {
  KV_COMPONENT(CarAudio)
 public:
  static constexpr float kSkidCountVolume = 0.9f;  // skid volume above which the player's skid time runs

  int32_t engineSoundStyle = EngineSoundStyle::kSingleClip;  // 0 single clip, 1 four clips (EngineSoundStyle)
  std::string engineClip = "engine_loop";                    // clip name, single-clip style
  std::string lowAccelClip = "engine_loop";                  // clip name, four-clip style: low revs, on the throttle
  std::string lowDecelClip = "engine_loop";                  // clip name, four-clip style: low revs, off the throttle
  std::string highAccelClip = "engine_loop";                 // clip name, four-clip style: high revs, on the throttle
  std::string highDecelClip = "engine_loop";                 // clip name, four-clip style: high revs, off the throttle
  std::string skidClip = "skid_loop";                        // clip name
  float lowPitchMin = 0.6f;                                  // playback rate at a standstill with idle revs
  float highPitchMax = 2.2f;                                 // playback rate at top speed with full revs
  float revsShare = 0.35f;          // share of the pitch range from the revs (the rest: speed), 0..1
  float idleVolume = 0.45f;         // engine gain off the throttle, 0..1
  float fullThrottleVolume = 1.0f;  // engine gain at full throttle, 0..1
  float skidForwardStart = 0.2f;    // traction lost where the skid starts, share 0..1
  float skidForwardFull = 0.7f;     // traction lost where the skid is full, share 0..1
  float skidSidewaysStart = 1.0f;   // sideways slide where the skid starts, metres per second
  float skidSidewaysFull = 4.0f;    // sideways slide where the skid is full, metres per second
  float pitchResponse = 8.0f;       // per second: how fast the pitch closes on its target
  float volumeResponse = 6.0f;      // per second: how fast the engine volume closes on its target
  float skidResponse = 12.0f;       // per second: how fast the skid volume closes on its target
  float minDistance = 5.0f;         // world metres: full volume up to here
  float maxDistance = 150.0f;       // world metres: silent from here on

  static void Reflect(kv::Fields<CarAudio>& f);
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The engine voice (the first of the four in the four-clip style) and the skid voice;
  // null before Start.
  kv::AudioSource* engineSource() const { return engine_.empty() ? nullptr : engine_.front(); }
  const std::vector<kv::AudioSource*>& engineSources() const { return engine_; }
  kv::AudioSource* skidSource() const { return skid_; }
  float enginePitch() const { return pitch_; }  // playback rate now

  // The pitch the engine heads for at this speed and these revs, in [lowPitchMin, highPitchMax].
  float TargetPitch(const EngineSoundInput& in) const;
  // The skid volume the wheels' slip calls for (the harder of the two ways), 0..1.
  float TargetSkidVolume(const EngineSoundInput& in) const;

 private:
  EngineSoundInput ReadInput();
  kv::AudioSource* AddVoice(const std::string& clipName);
  void ApplyEngine(float gain);
  void ApplyMute();
  void CountSkid(float dt);

  std::vector<kv::AudioSource*> engine_;  // one, or four: low accel, low decel, high accel, high decel
  kv::AudioSource* skid_ = nullptr;
  float pitch_ = 0;          // playback rate
  float volume_ = 0;         // engine gain before the style's blend, 0..1
  float throttle_ = 0;       // smoothed accelerator, 0..1
  bool voicesMade_ = false;  // Start made the voices
};

}  // namespace kelvane
