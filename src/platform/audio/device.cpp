// The device keeps its own record of every voice (clip, gains, play state) and
// mirrors it to OpenAL when there is a device. Without one, or once OpenAL
// fails, the same records run as the null backend: nothing is heard, but play
// state and playback time advance in Update, so the game and the tests see
// what would be playing.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/clip_data.h"
#include "platform/audio/openal_frame.h"
#include "platform/core/log.h"

namespace kv::audio {
namespace detail {
namespace {

// Bounds for Sanitize. A pitch of 0 or below becomes 0.01, so a playing voice keeps moving towards
// its end instead of standing still.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;
// The linear roll-off divides by max minus min distance, so Sanitize keeps the two at least this
// far apart.
constexpr float kMinDistanceGap = 0.01f;  // metres between min and max distance

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Makes settings fit to play. A NaN or infinite number falls back to the same field of prev, then
// the ranges are applied; minDistance is settled first because maxDistance is measured against it.
// With min 5 and max 2, max becomes 5.01.
SourceSettings Sanitize(const SourceSettings& in, const SourceSettings& prev) {
  SourceSettings out = in;
  out.volume = std::clamp(Finite(in.volume, prev.volume), 0.0f, 1.0f);
  out.pitch = std::clamp(Finite(in.pitch, prev.pitch), kMinPitch, kMaxPitch);
  out.spatialBlend = std::clamp(Finite(in.spatialBlend, prev.spatialBlend), 0.0f, 1.0f);
  out.minDistance = std::max(0.0f, Finite(in.minDistance, prev.minDistance));
  out.maxDistance = std::max(out.minDistance + kMinDistanceGap, Finite(in.maxDistance, prev.maxDistance));
  return out;
}

bool FiniteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Paused keeps the playback position. Stopped means the next Play starts at Voice::time, which is
// 0 unless SetTime moved it.
enum class PlayState { Stopped, Playing, Paused };

// Which OpenAL parameters to send.
enum Push : unsigned {
  kPushGain = 1,
  kPushPitch = 2,
  kPushLoop = 4,
  kPushSpace = 8,  // relative flag, position, distances, roll-off
  kPushAll = 15,
};

// One playable sound, used for a source's own clip and for one-shots alike. These fields are the
// record of what was asked for; PushParams copies them to the OpenAL source when al is not 0.
// While OpenAL plays the voice, time is not kept up to date, so read it through TimeOf.
struct Voice {
  ALuint al = 0;  // 0: no OpenAL source, the null backend plays this voice
  Clip clip;
  float gain = 1.0f;  // volume times the one-shot scale, before mute
  float pitch = 1.0f;
  bool loop = false;
  bool muted = false;
  bool spatial = false;
  Vec3 position{0.0f};
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  PlayState state = PlayState::Stopped;
  double time = 0.0;  // null playback position; where the next Play starts when stopped
};

struct SourceRec {
  // False while the id waits in freeIds_; Rec then treats the id as unknown.
  bool alive = false;
  SourceSettings settings;
  // Kept beside the voice's own copy so that Configure can also hand it to the source's one-shots.
  Vec3 position{0.0f};
  Voice voice;
  int oneShotsStarted = 0;
};

struct OneShot {
  Voice voice;
  std::uint32_t owner = 0;   // source id; 0 for PlayClipAtPoint
  float scale = 1.0f;        // the one-shot's volume scale
  std::uint64_t serial = 0;  // start order: the oldest is taken when all are busy
  // Set by TakeOneShot and cleared by FreeOneShot. A one-shot that has run out stays busy until
  // Update or TakeOneShot collects it, so test Query as well to learn whether it sounds.
  bool busy = false;
};

using PauseFn = void(ALC_APIENTRY*)(ALCdevice*);

}  // namespace

// Holds the records behind the public Device and Source handles. Methods taking an id look it up
// with Rec and do nothing, or return a default, when it is unknown. Those that talk to OpenAL call
// Bind first, since OpenAL calls act on whichever context is current.
class DeviceImpl {
 public:
  explicit DeviceImpl(const DeviceSettings& settings) {
    // The pool gets its size here and keeps it, so a reference from TakeOneShot stays valid. The
    // lower bound of 3 guarantees that TakeOneShot finds a slot to return.
    oneShots_.resize(size_t(std::clamp(settings.oneShotVoices, 3, 200)));
    mixGain_ = std::clamp(Finite(settings.mixGain, 1.0f), 0.0f, 1.0f);
    limiter_ = settings.limiter;
    if (settings.backend == Backend::Null) {
      Log("audio: null backend requested, sounds are silent");
      return;
    }
    OpenOpenAl(settings.deviceName);
  }

  ~DeviceImpl() { Close(); }

  bool Live() const { return context_ != nullptr; }
  const std::string& Name() const { return name_; }

  // Releases OpenAL; every voice carries on in the null backend from where it
  // was. A lost device has stopped all its sources itself, so then the
  // device's own record of what plays is kept as it is.
  void Close(bool deviceLost = false) {
    // Makes a second call harmless: ~Device closes, and the destructor closes again once the last
    // Source has let go. It also covers the null backend, which has no device.
    if (!device_) return;
    if (context_) {
      Bind();
      ForEachVoice([this, deviceLost](Voice& v) {
        if (!v.al) return;
        // Must come before alSourceStop, which rewinds the source and would lose its position.
        if (!deviceLost && Query(v) != PlayState::Stopped) v.time = TimeOf(v);
        alSourceStop(v.al);
        // OpenAL refuses to delete a buffer that is still attached to a source, so the voices let
        // go of theirs before buffers_ is emptied below.
        alSourcei(v.al, AL_BUFFER, 0);
        alDeleteSources(1, &v.al);
        // From here on the voice belongs to Simulate, which skips voices with an OpenAL source.
        v.al = 0;
      });
      if (!spareAl_.empty()) alDeleteSources(ALsizei(spareAl_.size()), spareAl_.data());
      for (auto& [id, cached] : buffers_) alDeleteBuffers(1, &cached.buffer);
      // A context must not be current when it is destroyed, and the device can be closed only
      // after its context is gone.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    spareAl_.clear();
    buffers_.clear();
    alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
    pause_ = resume_ = nullptr;
    name_ = "null";
  }

  // --- sources -------------------------------------------------------------

  std::uint32_t CreateSource(const SourceSettings& settings) {
    // An id is the index in sources_ plus 1, which leaves 0 free to mean "no source". Freed ids
    // are used again, last freed first: with sources 1 to 3, destroying 2 makes the next new
    // source 2 again, at index 1.
    std::uint32_t id;
    if (!freeIds_.empty()) {
      id = freeIds_.back();
      freeIds_.pop_back();
    } else {
      sources_.emplace_back();
      id = std::uint32_t(sources_.size());
    }
    // Taken after emplace_back, which may move the records; for the same reason do not hold a
    // SourceRec pointer across CreateSource.
    SourceRec& rec = sources_[id - 1];
    rec = SourceRec{};
    rec.alive = true;
    rec.settings = Sanitize(settings, SourceSettings{});
    Bind();
    rec.voice.al = AcquireAl();
    Configure(rec.voice, rec, 1.0f);
    // The OpenAL source may come from spareAl_ and still carry its former owner's parameters, so
    // the full set is sent.
    PushParams(rec.voice, kPushAll);
    return id;
  }

  void DestroySource(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    if (!rec) return;
    Bind();
    // One-shots are found by owner id, so they must go before the id is free to be handed out
    // again.
    StopAll(id);
    ClearVoice(rec->voice);
    // The OpenAL source is parked for AcquireAl rather than deleted. ClearVoice has already
    // stopped it and taken its buffer off.
    if (rec->voice.al) spareAl_.push_back(rec->voice.al);
    *rec = SourceRec{};
    freeIds_.push_back(id);
  }

  void SetClip(std::uint32_t id, const Clip& clip) {
    SourceRec* rec = Rec(id);
    if (!rec) return;
    Bind();
    // Changing the clip stops the voice and puts its time back to 0. One-shots of this source play
    // on.
    ClearVoice(rec->voice);
    rec->voice.clip = clip;
    DropUnheldBuffers();  // the old clip's samples go now, not at the next frame
  }

  Clip GetClip(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    return rec ? rec->voice.clip : Clip{};
  }

  void Apply(std::uint32_t id, const SourceSettings& settings) {
    SourceRec* rec = Rec(id);
    if (!rec) return;
    // Checked against the present settings, so a NaN volume leaves the old volume in force while
    // the other fields still change.
    rec->settings = Sanitize(settings, rec->settings);
    Reconfigure(id, kPushAll);
  }

  SourceSettings Settings(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    return rec ? rec->settings : SourceSettings{};
  }

  void SetPosition(std::uint32_t id, const Vec3& position) {
    SourceRec* rec = Rec(id);
    // A position with a NaN or infinite part is dropped whole, and the last good one stays.
    if (!rec || !FiniteVec(position)) return;
    rec->position = position;
    Reconfigure(id, kPushSpace);
  }

  void Play(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    if (!rec) return;
    Bind();
    Voice& v = rec->voice;
    // A stopped voice starts at the point SetTime chose; a playing or paused one restarts at 0.
    // Query must run before v.time is read, because it resets the time of a clip that has just run
    // out.
    const double from = Query(v) == PlayState::Stopped ? v.time : 0.0;
    Start(v, from);
  }

  void Stop(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    if (!rec) return;
    Bind();
    StopVoice(rec->voice);
    StopAll(id);
  }

  void Pause(std::uint32_t id, bool pause) {
    SourceRec* rec = Rec(id);
    if (!rec) return;
    Bind();
    // SetPaused changes a voice only from playing to paused or back, so unpausing does not start
    // stopped voices.
    SetPaused(rec->voice, pause);
    for (OneShot& s : oneShots_) {
      if (s.busy && s.owner == id) SetPaused(s.voice, pause);
    }
  }

  bool IsPlaying(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    if (!rec) return false;
    Bind();
    // Looks at the source's own clip; its one-shots do not count.
    return Query(rec->voice) == PlayState::Playing;
  }

  void PlayOneShot(std::uint32_t id, const Clip& clip, float scale) {
    SourceRec* rec = Rec(id);
    if (!rec || !clip) return;
    Bind();
    OneShot& slot = TakeOneShot();
    slot.owner = id;
    // May exceed 1, as the cap is applied to the product in Configure. It is stored so that a
    // later volume change can be worked out afresh for this one-shot.
    slot.scale = std::max(0.0f, Finite(scale, 1.0f));
    slot.voice.clip = clip;
    Configure(slot.voice, *rec, slot.scale);
    // Configure has just copied the source's loop flag. A looping one-shot would not run out, so
    // its slot would not come free by itself.
    slot.voice.loop = false;
    Start(slot.voice, 0.0);
    ++rec->oneShotsStarted;
  }

  void PlayClipAtPoint(const Clip& clip, const Vec3& position, float volume) {
    if (!clip || !FiniteVec(position)) return;
    Bind();
    OneShot& slot = TakeOneShot();
    // No source has id 0, so Stop, Pause and Apply on sources leave this sound alone. The master
    // volume still acts on it, through the listener's gain.
    slot.owner = 0;
    slot.scale = 1.0f;
    slot.voice.clip = clip;
    const SourceSettings defaults;
    Voice& v = slot.voice;
    // The slot keeps its last user's values, and Configure is not used here, so gain, pitch,
    // flags, position and distances must be set by hand.
    v.gain = std::clamp(Finite(volume, 1.0f), 0.0f, 1.0f);
    v.pitch = 1.0f;
    v.loop = false;
    v.muted = false;
    v.spatial = true;
    v.position = position;
    v.minDistance = defaults.minDistance;
    v.maxDistance = defaults.maxDistance;
    Start(v, 0.0);
  }

  float Time(std::uint32_t id) {
    SourceRec* rec = Rec(id);
    if (!rec) return 0.0f;
    Bind();
    return float(TimeOf(rec->voice));
  }

  void SetTime(std::uint32_t id, float seconds) {
    SourceRec* rec = Rec(id);
    if (!rec || !rec->voice.clip) return;
    Bind();
    Voice& v = rec->voice;
    const float length = v.clip.Length();
    // Stops just short of the end, as a start at or past the end has nothing to play. For a 2 s
    // clip, 5 becomes 1.9999 and -1 becomes 0.
    const double t = std::clamp(Finite(seconds, 0.0f), 0.0f, std::max(0.0f, length - 1e-4f));
    v.time = t;
    // A stopped voice needs no call: the time recorded above is what Play passes to Start.
    if (v.al && Query(v) != PlayState::Stopped) alSourcef(v.al, AL_SEC_OFFSET, float(t));
  }

  SourceState State(std::uint32_t id) {
    SourceState st;
    SourceRec* rec = Rec(id);
    if (!rec) return st;
    Bind();
    Voice& v = rec->voice;
    // Refreshes the record first, so that playing, paused and the time further down agree with
    // each other.
    const PlayState ps = Query(v);
    st.playing = ps == PlayState::Playing;
    st.paused = ps == PlayState::Paused;
    st.clip = v.clip;
    st.volume = rec->settings.volume;
    st.muted = v.muted;
    st.outputGain = v.muted ? 0.0f : v.gain;
    st.pitch = v.pitch;
    st.loop = v.loop;
    st.spatial = v.spatial;
    st.position = rec->position;
    if (v.al) {  // what OpenAL was told, not what we meant to tell it
      ALfloat gain = 0, pitch = 0;
      ALint loop = 0;
      alGetSourcef(v.al, AL_GAIN, &gain);
      alGetSourcef(v.al, AL_PITCH, &pitch);
      alGetSourcei(v.al, AL_LOOPING, &loop);
      st.outputGain = gain;
      st.pitch = pitch;
      st.loop = loop == AL_TRUE;
    }
    st.time = float(TimeOf(v));
    st.oneShotsStarted = rec->oneShotsStarted;
    for (OneShot& s : oneShots_) {
      if (s.busy && s.owner == id && Query(s.voice) == PlayState::Playing) ++st.oneShotsPlaying;
    }
    return st;
  }

  // --- device --------------------------------------------------------------

  void SetListener(const Vec3& position, const Quat& rotation) {
    if (!FiniteVec(position)) return;
    const float len = glm::length(rotation);
    // A zero or non-finite rotation has no direction and cannot be normalised. The position is
    // then ignored too, so the listener keeps its last complete pose.
    if (!std::isfinite(len) || len < 1e-6f) return;
    listenerPos_ = position;
    listenerRot_ = rotation / len;
    Bind();
    PushListener();
  }
  Vec3 ListenerPosition() const { return listenerPos_; }
  Quat ListenerRotation() const { return listenerRot_; }

  void SetMasterVolume(float volume) {
    master_ = std::clamp(Finite(volume, master_), 0.0f, 1.0f);
    Bind();
    // The mix gain is multiplied in here and not stored in master_. With master 0.5 and mix gain
    // 0.8 OpenAL gets 0.4, while MasterVolume still returns 0.5.
    if (Live()) alListenerf(AL_GAIN, master_ * mixGain_);
  }
  float MasterVolume() const { return master_; }

  void SetSuspended(bool suspended) {
    if (suspended == suspended_) return;
    // Recorded even without a device, because Update reads the flag to hold the null backend's
    // clock.
    suspended_ = suspended;
    if (!Live()) return;
    // Pausing the device through the extension is preferred; suspending the context is the way
    // when the extension gave no functions.
    PauseFn fn = suspended ? pause_ : resume_;
    if (fn) {
      fn(device_);
    } else if (suspended) {
      alcSuspendContext(context_);
    } else {
      alcProcessContext(context_);
    }
  }
  bool Suspended() const { return suspended_; }

  void Update(float dt) {
    // The loss check comes first: after Close(true) no voice has an OpenAL source, so the rest of
    // this same call already runs them in the null backend.
    if (Live() && hasDisconnect_) {
      ALCint connected = ALC_TRUE;
      alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
      if (!connected) {
        Log("audio: sound device lost, carrying on silently (null backend)");
        Close(true);
      }
    }
    Bind();
    // A negative or non-finite dt counts as 0, so the null clock does not run backwards or turn
    // into NaN.
    const double step = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0;
    if (!suspended_) {
      ForEachVoice([step](Voice& v) { Simulate(v, step); });
    }
    // Collects one-shots that ran out in OpenAL or in the Simulate pass just above. Freeing them
    // releases their clips, which is why the buffers are dropped after this loop.
    for (OneShot& s : oneShots_) {
      if (s.busy && Query(s.voice) == PlayState::Stopped) FreeOneShot(s);
    }
    DropUnheldBuffers();
  }

  int PlayingVoices() {
    Bind();
    int n = 0;
    // Counts own clips and one-shots alike. Muted voices count, paused ones do not.
    ForEachVoice([this, &n](Voice& v) { n += Query(v) == PlayState::Playing; });
    return n;
  }

 private:
  void OpenOpenAl(const std::string& deviceName) {
    device_ = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device_) return FallBack("no sound device");
    // The master limiter: OpenAL Soft's output limiter keeps the summed mix
    // below full scale (where the extension is there; else a plain context).
    const bool limit = limiter_ && alcIsExtensionPresent(device_, "ALC_SOFT_output_limiter") == ALC_TRUE;
    // No auxiliary sends: nothing here uses effect slots, and each of the
    // context's 256 voices would carry their filters (0.8 MB in all).
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, limit ? ALC_TRUE : ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    context_ = alcCreateContext(device_, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) return FallBack("cannot make an OpenAL context");
    // Clears an old error, so that the check below reports just the calls in between.
    alGetError();
    // Gain falls in a straight line from 1 at the reference distance to 0 at the maximum. With 1 m
    // and 500 m, a source 250.5 m away plays at half gain.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    PushListener();
    if (alGetError() != AL_NO_ERROR) return FallBack("OpenAL refused the set-up");
    hasDisconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") == ALC_TRUE) {
      pause_ = reinterpret_cast<PauseFn>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
      resume_ = reinterpret_cast<PauseFn>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
      // Both functions or neither, so that a device paused by one can be resumed by the other.
      if (!pause_ || !resume_) pause_ = resume_ = nullptr;
    }
    const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    name_ = name && *name ? name : "OpenAL";
  }

  void FallBack(const std::string& reason) {
    // Runs during set-up, before any OpenAL source or buffer exists, so the context and the device
    // are all there is to release.
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
    Log("audio: " + reason + ", carrying on silently (null backend)");
  }

  // OpenAL calls go to the current context; keep it ours in case of others.
  void Bind() {
    if (context_ && alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
  }

  SourceRec* Rec(std::uint32_t id) {
    // The test for 0 must come before the subtraction below, where an unsigned 0 would wrap round.
    if (id == 0 || id > sources_.size()) return nullptr;
    SourceRec& rec = sources_[id - 1];
    return rec.alive ? &rec : nullptr;
  }

  template <typename Fn>
  void ForEachVoice(Fn&& fn) {
    for (SourceRec& r : sources_) {
      if (r.alive) fn(r.voice);
    }
    // Idle one-shot slots are visited too, so fn must cope with a stopped voice and with al == 0.
    for (OneShot& s : oneShots_) fn(s.voice);
  }

  void LogOnce(bool& flag, const std::string& line) {
    if (flag) return;
    flag = true;
    Log(line);
  }

  // Returns a parked source if there is one, else a new one. A result of 0 is a valid answer: the
  // voice then runs in the null backend while the others go on sounding.
  ALuint AcquireAl() {
    if (!Live()) return 0;
    if (!spareAl_.empty()) {
      const ALuint s = spareAl_.back();
      spareAl_.pop_back();
      return s;
    }
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) {
      LogOnce(loggedNoSources_, "audio: out of OpenAL sources, the extra ones play silently");
      return 0;
    }
    return s;
  }

  // Buffers of clips nobody holds any more.
  void DropUnheldBuffers() {
    // The cache holds weak pointers, so an entry expires with the last holder of its clip. A voice
    // holds its clip until ClearVoice has detached the buffer, so an expired buffer is no longer
    // attached to a voice.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      if (it->second.clip.expired()) {
        if (Live()) alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Uploads a clip's samples the first time it is started; later starts, on whatever voice, share
  // that buffer. On failure nothing is cached, so the next start tries again. 0 means no buffer.
  ALuint BufferFor(const Clip& clip) {
    if (!clip || !Live()) return 0;
    const ClipData& d = *clip.data_;
    if (auto it = buffers_.find(d.id); it != buffers_.end()) return it->second.buffer;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) {
      LogOnce(loggedBufferError_, "audio: OpenAL cannot make a buffer for '" + d.name + "'");
      return 0;
    }
    alBufferData(b, d.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.samples.data(),
                 ALsizei(d.samples.size() * sizeof(std::int16_t)), ALsizei(d.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      LogOnce(loggedBufferError_, "audio: OpenAL refused the samples of '" + d.name + "'");
      return 0;
    }
    buffers_[d.id] = CachedBuffer{clip.data_, b};
    return b;
  }

  // Copies a source's settings to a voice (its own or one of its one-shots).
  static void Configure(Voice& v, const SourceRec& rec, float scale) {
    const SourceSettings& s = rec.settings;
    // Capped after scaling: volume 0.5 with scale 3 gives 1, with scale 1.5 it gives 0.75.
    v.gain = std::min(1.0f, s.volume * scale);
    v.pitch = s.pitch;
    v.loop = s.loop;
    v.muted = s.mute;
    // There is no partial blend: 0.49 plays as 2D, 0.5 as 3D.
    v.spatial = s.spatialBlend >= 0.5f;
    v.position = rec.position;
    v.minDistance = s.minDistance;
    v.maxDistance = s.maxDistance;
  }

  // Brings a source's voice and its running one-shots in line with the record. The id is not
  // checked here, so callers must have passed it through Rec.
  void Reconfigure(std::uint32_t id, unsigned mask) {
    SourceRec& rec = sources_[id - 1];
    Bind();
    Configure(rec.voice, rec, 1.0f);
    PushParams(rec.voice, mask);
    for (OneShot& s : oneShots_) {
      if (!s.busy || s.owner != id) continue;
      Configure(s.voice, rec, s.scale);
      s.voice.loop = false;
      // The loop bit is masked out, as Start already sent false for this one-shot: kPushAll, 15,
      // becomes 11.
      PushParams(s.voice, mask & ~unsigned(kPushLoop));
    }
  }

  void PushParams(const Voice& v, unsigned mask) {
    if (!v.al) return;
    // Muting is a gain of 0, so the clip runs on and is heard at the right place when unmuted.
    if (mask & kPushGain) alSourcef(v.al, AL_GAIN, v.muted ? 0.0f : v.gain);
    if (mask & kPushPitch) alSourcef(v.al, AL_PITCH, v.pitch);
    if (mask & kPushLoop) alSourcei(v.al, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    if (mask & kPushSpace) {
      // 2D: glued to the listener, no roll-off.
      alSourcei(v.al, AL_SOURCE_RELATIVE, v.spatial ? AL_FALSE : AL_TRUE);
      const Vec3 p = v.spatial ? ToOpenAl(v.position) : Vec3(0.0f);
      alSource3f(v.al, AL_POSITION, p.x, p.y, p.z);
      alSourcef(v.al, AL_REFERENCE_DISTANCE, v.minDistance);
      alSourcef(v.al, AL_MAX_DISTANCE, v.maxDistance);
      alSourcef(v.al, AL_ROLLOFF_FACTOR, v.spatial ? 1.0f : 0.0f);
    }
  }

  void PushListener() {
    // The pose is stored in the engine's axes and converted here on the way out.
    if (!Live()) return;
    const Vec3 p = ToOpenAl(listenerPos_);
    const AlOrientation o = ToOpenAl(listenerRot_);
    const ALfloat orientation[6] = {o.at.x, o.at.y, o.at.z, o.up.x, o.up.y, o.up.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, master_ * mixGain_);
  }

  // Refreshes a voice's state from OpenAL (a clip that ran out has stopped).
  PlayState Query(Voice& v) {
    // A voice recorded as stopped is not looked up, which keeps the start point SetTime left in
    // v.time. When OpenAL reports that a clip ran out, the time goes to 0, so the next Play begins
    // at the start.
    if (v.al && v.state != PlayState::Stopped) {
      ALint s = AL_STOPPED;
      alGetSourcei(v.al, AL_SOURCE_STATE, &s);
      if (s == AL_STOPPED || s == AL_INITIAL) {
        v.state = PlayState::Stopped;
        v.time = 0.0;
      }
    }
    return v.state;
  }

  double TimeOf(Voice& v) {
    // Query runs first and may itself stop the voice; v.time is then the fresh 0.
    if (Query(v) == PlayState::Stopped || !v.al) return v.time;
    ALfloat t = 0;
    alGetSourcef(v.al, AL_SEC_OFFSET, &t);
    return t;
  }

  void Start(Voice& v, double from) {
    // Without a clip the voice ends up stopped at 0, even if it was given a start time.
    if (!v.clip) {
      StopVoice(v);
      return;
    }
    v.state = PlayState::Playing;
    v.time = from;
    if (!v.al) return;
    // OpenAL does not accept a new buffer on a playing or paused source, so it is stopped first.
    alSourceStop(v.al);
    alSourcei(v.al, AL_BUFFER, ALint(BufferFor(v.clip)));
    // PlayOneShot and PlayClipAtPoint fill in just the record; this is where their values reach
    // OpenAL.
    PushParams(v, kPushAll);
    alSourcePlay(v.al);
    if (from > 0.0) alSourcef(v.al, AL_SEC_OFFSET, float(from));
  }

  // Leaves the clip and its buffer in place, so the voice can be played again.
  void StopVoice(Voice& v) {
    if (v.al) alSourceStop(v.al);
    v.state = PlayState::Stopped;
    v.time = 0.0;
  }

  // Stops a voice and lets go of its clip (and of the clip's OpenAL buffer).
  void ClearVoice(Voice& v) {
    // The order matters: stop, detach the buffer, then release the clip. Released first, the clip
    // could expire while its buffer was still attached.
    StopVoice(v);
    if (v.al) alSourcei(v.al, AL_BUFFER, 0);
    v.clip = {};
  }

  void SetPaused(Voice& v, bool pause) {
    // A clip that has run out is seen as stopped here, so it is neither paused nor started over by
    // unpausing.
    const PlayState s = Query(v);
    if (pause && s == PlayState::Playing) {
      if (v.al) alSourcePause(v.al);
      v.state = PlayState::Paused;
    } else if (!pause && s == PlayState::Paused) {
      // On a paused source this resumes from where it halted.
      if (v.al) alSourcePlay(v.al);
      v.state = PlayState::Playing;
    }
  }

  // The null backend's clock: only voices without an OpenAL source move here.
  static void Simulate(Voice& v, double dt) {
    if (v.al || v.state != PlayState::Playing) return;
    const double length = v.clip.Length();
    // Must be caught before the fmod below, where a length of 0 would give NaN.
    if (length <= 0.0) {
      v.state = PlayState::Stopped;
      v.time = 0.0;
      return;
    }
    // Pitch scales the clock: at pitch 2, a step of 0.6 s moves 1.2 s through the clip. In a
    // looping 1 s clip the remainder, 0.2 s, becomes the new time; without loop the voice stops at
    // 0.
    v.time += dt * v.pitch;
    if (v.time < length) return;
    if (v.loop) {
      v.time = std::fmod(v.time, length);
    } else {
      v.state = PlayState::Stopped;
      v.time = 0.0;
    }
  }

  // Frees the one-shots of one source; the source's own voice is left to the caller.
  void StopAll(std::uint32_t owner) {
    for (OneShot& s : oneShots_) {
      if (s.busy && s.owner == owner) FreeOneShot(s);
    }
  }

  void FreeOneShot(OneShot& s) {
    // The slot keeps its OpenAL source for its next sound.
    ClearVoice(s.voice);
    s.busy = false;
    s.owner = 0;
  }

  // A free one-shot voice, or the oldest one cut short.
  OneShot& TakeOneShot() {
    OneShot* pick = nullptr;
    for (OneShot& s : oneShots_) {
      // A slot that is idle or has run out ends the search. Otherwise the loop goes through the
      // pool and is left with the lowest serial, which is the longest running one-shot.
      if (!s.busy || Query(s.voice) == PlayState::Stopped) {
        pick = &s;
        break;
      }
      if (!pick || s.serial < pick->serial) pick = &s;
    }
    // Also needed for a slot that ran out by itself, which still holds its clip and buffer.
    FreeOneShot(*pick);
    // A slot gets an OpenAL source on first use. If none was to be had, the next use asks again.
    if (!pick->voice.al) pick->voice.al = AcquireAl();
    pick->busy = true;
    pick->serial = ++serial_;
    return *pick;
  }

  struct CachedBuffer {
    // Weak, so that the cache does not keep samples in memory after the last clip handle is gone.
    std::weak_ptr<const ClipData> clip;
    ALuint buffer = 0;
  };

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool hasDisconnect_ = false;
  PauseFn pause_ = nullptr;
  PauseFn resume_ = nullptr;
  std::string name_ = "null";

  // Does not shrink: records of destroyed sources wait for reuse through freeIds_.
  std::vector<SourceRec> sources_;  // index = id - 1
  std::vector<std::uint32_t> freeIds_;
  std::vector<OneShot> oneShots_;
  std::uint64_t serial_ = 0;
  std::vector<ALuint> spareAl_;  // sources of destroyed Sources, for reuse
  std::unordered_map<std::uint64_t, CachedBuffer> buffers_;  // by clip id

  Vec3 listenerPos_{0.0f};
  Quat listenerRot_{1.0f, 0.0f, 0.0f, 0.0f};
  float master_ = 1.0f;
  float mixGain_ = 1.0f;  // the mix's headroom (DeviceSettings::mixGain)
  bool limiter_ = true;
  bool suspended_ = false;
  bool loggedNoSources_ = false;
  bool loggedBufferError_ = false;
};

}  // namespace detail

// --- Device ------------------------------------------------------------------

Device::Device(const DeviceSettings& settings) : impl_(std::make_shared<detail::DeviceImpl>(settings)) {}
// Sources share ownership of impl_ and may outlive the Device. Closing here releases OpenAL at
// once, while their calls still find valid records.
Device::~Device() { impl_->Close(); }

// Can change from OpenAl to Null during a run, when Update finds the device lost.
Backend Device::ActiveBackend() const { return impl_->Live() ? Backend::OpenAl : Backend::Null; }
std::string Device::Name() const { return impl_->Name(); }

Source Device::CreateSource(const SourceSettings& settings) { return Source(impl_, impl_->CreateSource(settings)); }

void Device::PlayClipAtPoint(const Clip& clip, const Vec3& position, float volume) {
  impl_->PlayClipAtPoint(clip, position, volume);
}

void Device::SetListener(const Vec3& position, const Quat& rotation) { impl_->SetListener(position, rotation); }
Vec3 Device::ListenerPosition() const { return impl_->ListenerPosition(); }
Quat Device::ListenerRotation() const { return impl_->ListenerRotation(); }
void Device::SetMasterVolume(float volume) { impl_->SetMasterVolume(volume); }
float Device::MasterVolume() const { return impl_->MasterVolume(); }
void Device::SetSuspended(bool suspended) { impl_->SetSuspended(suspended); }
bool Device::Suspended() const { return impl_->Suspended(); }
void Device::Update(float dt) { impl_->Update(dt); }
int Device::PlayingVoices() const { return impl_->PlayingVoices(); }

// --- Source ------------------------------------------------------------------

Source::Source(std::shared_ptr<detail::DeviceImpl> device, std::uint32_t id) : device_(std::move(device)), id_(id) {}
Source::~Source() { Release(); }

// Moving empties other.device_, which turns calls on the moved-from handle into no-ops and keeps
// its destructor from destroying the source.
Source::Source(Source&& other) noexcept : device_(std::move(other.device_)), id_(other.id_) { other.id_ = 0; }

Source& Source::operator=(Source&& other) noexcept {
  // Without this test, moving a Source onto itself would destroy its own voice.
  if (this != &other) {
    Release();
    device_ = std::move(other.device_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

// Can be called repeatedly: once device_ is reset there is nothing left to destroy.
void Source::Release() {
  if (device_) device_->DestroySource(id_);
  device_.reset();
  id_ = 0;
}

void Source::SetClip(const Clip& clip) {
  if (device_) device_->SetClip(id_, clip);
}
Clip Source::GetClip() const { return device_ ? device_->GetClip(id_) : Clip{}; }

void Source::Apply(const SourceSettings& settings) {
  if (device_) device_->Apply(id_, settings);
}
SourceSettings Source::Settings() const { return device_ ? device_->Settings(id_) : SourceSettings{}; }

// Like the setters below, reads the settings, changes its part and applies the whole, so Sanitize
// checks the result and running one-shots follow.
void Source::SetVolume(float volume) {
  if (!device_) return;
  SourceSettings s = device_->Settings(id_);
  s.volume = volume;
  device_->Apply(id_, s);
}

void Source::SetPitch(float pitch) {
  if (!device_) return;
  SourceSettings s = device_->Settings(id_);
  s.pitch = pitch;
  device_->Apply(id_, s);
}

void Source::SetLoop(bool loop) {
  if (!device_) return;
  SourceSettings s = device_->Settings(id_);
  s.loop = loop;
  device_->Apply(id_, s);
}

void Source::SetMute(bool mute) {
  if (!device_) return;
  SourceSettings s = device_->Settings(id_);
  s.mute = mute;
  device_->Apply(id_, s);
}

void Source::SetSpatialBlend(float blend) {
  if (!device_) return;
  SourceSettings s = device_->Settings(id_);
  s.spatialBlend = blend;
  device_->Apply(id_, s);
}

// Both go in together because max is raised to suit min. Going from 1 and 500 to 600 and 900,
// setting min alone first would move max to 600.01.
void Source::SetDistances(float minDistance, float maxDistance) {
  if (!device_) return;
  SourceSettings s = device_->Settings(id_);
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  device_->Apply(id_, s);
}

void Source::SetPosition(const Vec3& position) {
  if (device_) device_->SetPosition(id_, position);
}

void Source::Play() {
  if (device_) device_->Play(id_);
}
void Source::Stop() {
  if (device_) device_->Stop(id_);
}
void Source::Pause() {
  if (device_) device_->Pause(id_, true);
}
void Source::UnPause() {
  if (device_) device_->Pause(id_, false);
}
bool Source::IsPlaying() const { return device_ && device_->IsPlaying(id_); }

void Source::PlayOneShot(const Clip& clip, float volumeScale) {
  if (device_) device_->PlayOneShot(id_, clip, volumeScale);
}

float Source::Time() const { return device_ ? device_->Time(id_) : 0.0f; }
void Source::SetTime(float seconds) {
  if (device_) device_->SetTime(id_, seconds);
}

SourceState Source::State() const { return device_ ? device_->State(id_) : SourceState{}; }

}  // namespace kv::audio
