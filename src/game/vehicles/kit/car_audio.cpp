/*
 * Turns one EngineSoundInput per frame into pitch and volume on looping voices that it adds to its
 * own object. Start makes the voices and sets the engine straight to the current input. Update
 * then eases pitch_, throttle_ and the skid volume towards their targets, writes them to the
 * voices, applies the mute and counts skid time. The voices exist only between Start and
 * OnDestroy, so the other callbacks check voicesMade_ first. Mute state is read from the
 * Constant_Init and MonitorState globals, and skid time is written back to MonitorState.
 */
#include "game/vehicles/kit/car_audio.h"

#include <algorithm>
#include <cmath>

#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace kelvane {
namespace {

// A value in [0, 1]; anything that is not a number counts as 0.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Closes on `target` at `rate` per second (exponential); a rate of 0 or less jumps.
float Approach(float current, float target, float rate, float dt) {
  // A current value that is not finite is replaced by the target, since easing from it would keep
  // it broken for good. At rate 8 and dt 0.02 one step covers about 0.148 of the gap.
  if (rate <= 0 || !std::isfinite(current)) return target;
  return current + (target - current) * (1.0f - std::exp(-rate * dt));
}

// How far a slip (either sign) is from `start` (silent) to `full` (full volume), 0..1.
float SlipShare(float slip, float start, float full) {
  const float s = std::isfinite(slip) ? std::fabs(slip) : 0.0f;
  // An empty or reversed range has no slope to interpolate on, so it acts as a plain switch at
  // start.
  if (full <= start) return s >= start ? 1.0f : 0.0f;
  // With start 1 and full 4, a slip of 2.5 gives 0.5.
  return kv::math::InverseLerp(start, full, s);
}

}  // namespace

// One muting condition is enough, whichever of the two state holders reports it.
bool BikeSoundsMuted() {
  if (Constant_Init::gamePaused) return true;
  if (Constant_Init::gameState == GameState::kWon || Constant_Init::gameState == GameState::kLost) return true;
  switch (MonitorState::gameStatus) {
    case GameStatus::kPaused:
    case GameStatus::kWon:
    case GameStatus::kWonResultsShown:
    case GameStatus::kLost:
    case GameStatus::kLostResultsShown:
      return true;
    default:
      break;
  }
  return MonitorState::isEffectsOn == 2;  // 2: effects switched off
}

// A component already marked destroyed does not count, even while it is still listed.
bool CarriesUserControl(const kv::GameObject& bike) {
  for (const auto& c : bike.components())
    if (!c->isDestroyed() && c->type().name == "CarUserControl") return true;
  return false;
}

void CarAudio::Reflect(kv::Fields<CarAudio>& f) {
  f.Add("engineSoundStyle", &CarAudio::engineSoundStyle).Range(0, 1)
      .Add("engineClip", &CarAudio::engineClip)
      .Add("lowAccelClip", &CarAudio::lowAccelClip)
      .Add("lowDecelClip", &CarAudio::lowDecelClip)
      .Add("highAccelClip", &CarAudio::highAccelClip)
      .Add("highDecelClip", &CarAudio::highDecelClip)
      .Add("skidClip", &CarAudio::skidClip)
      .Add("lowPitchMin", &CarAudio::lowPitchMin)
      .Add("highPitchMax", &CarAudio::highPitchMax)
      .Add("revsShare", &CarAudio::revsShare)
      .Add("idleVolume", &CarAudio::idleVolume)
      .Add("fullThrottleVolume", &CarAudio::fullThrottleVolume)
      .Add("skidForwardStart", &CarAudio::skidForwardStart)
      .Add("skidForwardFull", &CarAudio::skidForwardFull)
      .Add("skidSidewaysStart", &CarAudio::skidSidewaysStart)
      .Add("skidSidewaysFull", &CarAudio::skidSidewaysFull)
      .Add("pitchResponse", &CarAudio::pitchResponse)
      .Add("volumeResponse", &CarAudio::volumeResponse)
      .Add("skidResponse", &CarAudio::skidResponse)
      .Add("minDistance", &CarAudio::minDistance).Range(0, 100000)
      .Add("maxDistance", &CarAudio::maxDistance).Range(0, 100000);
}

float CarAudio::TargetPitch(const EngineSoundInput& in) const {
  const float lo = lowPitchMin;
  const float hi = std::max(highPitchMax, lo);
  // A top speed that is zero, negative or not finite becomes 1, which keeps the division below
  // valid.
  const float top = std::isfinite(in.topSpeed) && in.topSpeed > 0 ? in.topSpeed : 1.0f;
  // Reversing raises the pitch just as driving forward does. With the default fields, half the top
  // speed and full revs give 0.5 * 0.65 + 0.35 = 0.675, so the pitch is 0.6 + 1.6 * 0.675 = 1.68.
  const float speedPart = Unit(std::fabs(in.speed) / top);
  const float share = Unit(revsShare);
  // The revs carry the gear feel: they fall back at each shift while the speed keeps rising.
  return kv::math::Lerp(lo, hi, speedPart * (1.0f - share) + Unit(in.revs) * share);
}

float CarAudio::TargetSkidVolume(const EngineSoundInput& in) const {
  return std::max(SlipShare(in.forwardSlip, skidForwardStart, skidForwardFull),
                  SlipShare(in.sidewaysSlip, skidSidewaysStart, skidSidewaysFull));
}

kv::AudioSource* CarAudio::AddVoice(const std::string& clipName) {
  auto* s = gameObject().AddComponent<kv::AudioSource>();
  s->clip = clipName;
  s->loop = true;
  s->spatialBlend = 1.0f;
  s->minDistance = minDistance;
  s->maxDistance = maxDistance;
  // Silent until ApplyEngine or the skid step in Update gives it a volume.
  s->volume = 0.0f;
  s->playOnAwake = true;  // plays again when the bike is re-activated
  s->Play();
  return s;
}

void CarAudio::Start() {
  MonitorState::skidTime = 0;
  if (engineSoundStyle == EngineSoundStyle::kFourClip) {
    // ApplyEngine indexes its gains in this same order, so the two lists must change together.
    for (const std::string* name : {&lowAccelClip, &lowDecelClip, &highAccelClip, &highDecelClip})
      engine_.push_back(AddVoice(*name));
  } else {
    engine_.push_back(AddVoice(engineClip));
  }
  skid_ = AddVoice(skidClip);
  voicesMade_ = true;
  // Start on the bike's present state rather than sweeping up from idle.
  const EngineSoundInput in = ReadInput();
  pitch_ = TargetPitch(in);
  throttle_ = Unit(in.throttle);
  volume_ = kv::math::Lerp(Unit(idleVolume), Unit(fullThrottleVolume), throttle_);
  ApplyEngine(volume_);
  ApplyMute();
}

EngineSoundInput CarAudio::ReadInput() {
  // A direct feed wins over the bike controller. With neither, the defaults apply: speed 0 and
  // throttle 0, so the engine idles.
  if (auto* feed = gameObject().GetComponentInParent<EngineSoundSource>()) return feed->EngineSound();
  EngineSoundInput in;
  if (ReadBikeController(gameObject(), in)) return in;
  return {};
}

void CarAudio::Update() {
  if (!voicesMade_) return;
  const float dt = static_cast<float>(time().deltaTime);
  const EngineSoundInput in = ReadInput();

  const float lo = lowPitchMin, hi = std::max(highPitchMax, lowPitchMin);
  // The clamp pulls pitch_ back inside the limits if the fields change while running; hi is never
  // below lo, as std::clamp requires.
  pitch_ = std::clamp(Approach(pitch_, TargetPitch(in), pitchResponse, dt), lo, hi);
  throttle_ = Approach(throttle_, Unit(in.throttle), volumeResponse, dt);
  volume_ = kv::math::Lerp(Unit(idleVolume), Unit(fullThrottleVolume), throttle_);
  ApplyEngine(volume_);
  // The voice's own volume holds the smoothed state, so nothing else should write to it between
  // frames.
  skid_->volume = Unit(Approach(skid_->volume, TargetSkidVolume(in), skidResponse, dt));

  ApplyMute();
  CountSkid(dt);
}

void CarAudio::ApplyMute() {
  const bool muted = BikeSoundsMuted();
  for (kv::AudioSource* s : engine_) s->mute = muted;
  skid_->mute = muted;
}

void CarAudio::ApplyEngine(float gain) {
  // The choice goes by the voices actually made, so changing engineSoundStyle after Start cannot
  // index past the end.
  if (engine_.size() < 4) {
    engine_.front()->pitch = pitch_;
    engine_.front()->volume = gain;
    return;
  }
  // Four clips: the high ones take over across the middle of the pitch range,
  // the accelerating ones with the throttle. All share the pitch.
  const float lo = lowPitchMin, hi = std::max(highPitchMax, lowPitchMin);
  // The blend runs over the middle half of the range: with limits 0.6 and 2.2 it starts at 1.0 and
  // ends at 1.8.
  const float t = kv::math::InverseLerp(lo + 0.25f * (hi - lo), lo + 0.75f * (hi - lo), pitch_);
  // Smoothstep flattens both ends of the blend, so the clips fade in and out without a kink. A
  // pitch of 1.2 gives t = 0.25 and high of about 0.16.
  const float high = t * t * (3.0f - 2.0f * t);
  const float low = 1.0f - high;
  const float accel = throttle_, decel = 1.0f - throttle_;
  // The four gains add up to 1 while throttle_ is within 0..1, so the volumes together equal gain
  // at any blend.
  const float gains[4] = {low * accel, low * decel, high * accel, high * decel};
  for (size_t i = 0; i < 4; ++i) {
    engine_[i]->pitch = pitch_;
    engine_[i]->volume = gain * gains[i];
  }
}

void CarAudio::CountSkid(float dt) {
  if (engineSoundStyle != EngineSoundStyle::kSingleClip) return;
  if (skid_->volume <= kSkidCountVolume || !CarriesUserControl(gameObject())) return;
  MonitorState::skidTime += dt;
  // Milliseconds, counted in whole seconds.
  MonitorState::currentSkidSecondsCount = static_cast<int32_t>(MonitorState::skidTime) * 1000;
}

void CarAudio::OnEnable() {
  // Enabling can come before Start, when there are no voices to play yet.
  if (!voicesMade_) return;
  for (kv::AudioSource* s : engine_)
    if (!s->isPlaying()) s->Play();
  if (!skid_->isPlaying()) skid_->Play();
}

void CarAudio::OnDisable() {
  if (!voicesMade_) return;
  for (kv::AudioSource* s : engine_) s->Stop();
  skid_->Stop();
}

void CarAudio::OnDestroy() {
  if (!voicesMade_) return;
  // The voices are separate components on the bike's object, so they have to be destroyed
  // explicitly when only this component goes.
  for (kv::AudioSource* s : engine_) world().Destroy(s);
  world().Destroy(skid_);
  engine_.clear();
  skid_ = nullptr;
  // Makes any later callback return early instead of using the dropped pointers.
  voicesMade_ = false;
}

KV_REGISTER_COMPONENT(CarAudio)

}  // namespace kelvane
