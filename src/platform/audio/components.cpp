/*
 * Connects audio sources and listeners in the scene to the world's AudioSystem. A source gets a
 * voice on the device and joins the shared roster, through which the system syncs it once a frame.
 * Its public fields are plain values; Sync compares them with what the voice last received and
 * sends on the differences. A listener only joins and leaves the roster, and the system reads its
 * transform.
 */
#include "platform/audio/components.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kv {
namespace {

// Exact float comparison is fine here: the question is whether a field was changed, not whether
// two results are close.
bool Same(const audio::SourceSettings& a, const audio::SourceSettings& b) {
  return a.volume == b.volume && a.pitch == b.pitch && a.loop == b.loop && a.mute == b.mute &&
         a.spatialBlend == b.spatialBlend && a.minDistance == b.minDistance && a.maxDistance == b.maxDistance;
}

// Keeps the order of the remaining items, which decides the listener in use; an item not in the
// list changes nothing.
template <class T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// ---------------------------------------------------------------- AudioSource

void AudioSource::Reflect(Fields<AudioSource>& f) {
  f.Add("clip", &AudioSource::clip)
      .Add("volume", &AudioSource::volume).Range(0, 1)
      .Add("pitch", &AudioSource::pitch).Range(-3, 3)
      .Add("loop", &AudioSource::loop)
      .Add("mute", &AudioSource::mute)
      .Add("playOnAwake", &AudioSource::playOnAwake)
      .Add("spatialBlend", &AudioSource::spatialBlend).Range(0, 1)
      .Add("minDistance", &AudioSource::minDistance).Range(0, 100000)
      .Add("maxDistance", &AudioSource::maxDistance).Range(0, 100000);
}

// The roster holds raw pointers, so a source must be out of it before its memory goes.
AudioSource::~AudioSource() { Leave(); }

AudioSystem* AudioSource::System() const { return roster_ ? roster_->system : nullptr; }

// Called from whichever of Awake, OnEnable, Play or PlayOneShot comes first, and again later: with
// a valid voice it doesn't join the roster a second time. A destroyed source can't bind again.
bool AudioSource::Bind() {
  if (voice_.Valid()) return System() != nullptr;  // false once the system is gone
  if (isDestroyed()) return false;
  AudioSystem* system = world().service<AudioSystem>();
  if (!system) return false;
  roster_ = system->roster();
  roster_->sources.push_back(this);
  voice_ = system->CreateVoice({});
  // Starting from the voice's real settings, the first Sync sends only what differs from them. The
  // cleared name below makes that Sync look up any non-empty clip.
  applied_ = voice_.Settings();
  voiceClip_.clear();
  return true;
}

// Does nothing the second time, so OnDestroy and the destructor can both call it.
void AudioSource::Leave() {
  if (!roster_) return;
  Erase(roster_->sources, this);
  roster_.reset();
}

void AudioSource::Awake() {
  // A generated clip not made yet starts now, in the background, so that the
  // first Play finds it made.
  if (Bind() && !clip.empty()) System()->Prefetch(clip);
}

// Runs at each enabling, not just the first, so with playOnAwake a source switched off and on
// plays again.
void AudioSource::OnEnable() {
  if (Bind() && playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  Leave();
  voice_ = audio::Source();  // stops everything it plays
}

void AudioSource::Sync() {
  if (!voice_.Valid()) return;
  // The lookup is done once per change of name, so an unknown name isn't searched for every frame.
  if (clip != voiceClip_) {
    AudioSystem* system = System();
    if (!system) return;
    voice_.SetClip(system->FindClip(clip));  // a new clip stops the old one
    voiceClip_ = clip;
  }
  const audio::SourceSettings want{.volume = volume,
                                   .pitch = pitch,
                                   .loop = loop,
                                   .mute = mute,
                                   .spatialBlend = spatialBlend,
                                   .minDistance = minDistance,
                                   .maxDistance = maxDistance};
  if (!Same(want, applied_)) {
    voice_.Apply(want);
    applied_ = want;
  }
  // Sent at every Sync without comparing, but only from a blend of 0.5 up: at 0.4 the voice's
  // position is left as it was.
  if (spatialBlend >= 0.5f) voice_.SetPosition(transform().position());
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !Bind()) return;
  // Brings over a clip or setting changed since the last frame; without it the old clip would
  // start and be replaced at the next sync.
  Sync();
  voice_.Play();
}

void AudioSource::Stop() { voice_.Stop(); }
void AudioSource::Pause() { voice_.Pause(); }
void AudioSource::UnPause() { voice_.UnPause(); }
bool AudioSource::isPlaying() const { return voice_.IsPlaying(); }

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!isActiveAndEnabled() || !Bind()) return;
  AudioSystem* system = System();
  if (!system) return;
  // Volume and the other fields are brought up to date first. The one-shot's clip is passed
  // separately and leaves the source's own clip in place.
  Sync();
  voice_.PlayOneShot(system->FindClip(clipName), volumeScale);
}

float AudioSource::clipTime() const { return voice_.Time(); }
void AudioSource::SetClipTime(float seconds) { voice_.SetTime(seconds); }
audio::SourceState AudioSource::State() const { return voice_.State(); }

KV_REGISTER_COMPONENT(AudioSource)

// ---------------------------------------------------------------- AudioListener

AudioListener::~AudioListener() { Leave(); }

void AudioListener::OnEnable() {
  AudioSystem* system = world().service<AudioSystem>();
  // A listener already in a roster isn't added twice.
  if (!system || roster_) return;
  roster_ = system->roster();
  // The first active entry is the one heard from, and enabling appends. With A and B listed,
  // switching A off and on gives B, A, and B takes over.
  roster_->listeners.push_back(this);
}

void AudioListener::OnDisable() { Leave(); }

void AudioListener::Leave() {
  if (!roster_) return;
  Erase(roster_->listeners, this);
  roster_.reset();
}

KV_REGISTER_COMPONENT(AudioListener)

}  // namespace kv
