#include "platform/audio/audio_system.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/audio/components.h"
#include "platform/audio/generated_sounds.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"

namespace kv {
namespace {

audio::Clip ToClip(const audio::dsp::Pcm& pcm, std::string_view name) {
  return audio::Clip::FromSamples(pcm.samples, pcm.channels, pcm.sampleRate, std::string(name));
}

// One generated sound of the process, made by whichever thread asks first
// (the background maker or a frame that needs it now); a second asker waits
// for the first. A kept sound stays made for the process. One that is not is
// held by the cache only from a prefetch until it is handed out (or let go),
// then only by those who hold it, and made again once they have all let go.
class Made {
 public:
  explicit Made(const audio::GeneratedSound& sound) : name_(sound.name), make_(sound.make), keep_(sound.keep) {}

  // The clip, made now if there is none, or waited for while another thread
  // makes it; the caller holds it from now on.
  audio::Clip Take() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (audio::Clip c = held_ ? held_ : weak_.Lock()) {
        Unwant();
        return c;
      }
      if (!making_) break;
      done_.wait(lock);
    }
    audio::Clip c = Make(lock);
    if (keep_) held_ = c;
    Unwant();
    done_.notify_all();
    return c;
  }

  // True when the clip is made (held here or by anyone); otherwise false, and
  // `queueIt` set for the one caller that should queue it for making, which
  // the cache then holds until it is asked for.
  bool Ready(bool& queueIt) {
    std::lock_guard lock(mutex_);
    queueIt = false;
    if (held_ || weak_.Lock()) return true;
    wanted_ = true;
    if (!making_ && !queued_) queueIt = queued_ = true;
    return false;
  }

  // The background maker's turn: made unless let go or made meanwhile (and
  // without taking a hold of its own on a clip made by another thread).
  void MakeAhead() {
    std::unique_lock lock(mutex_);
    queued_ = false;
    done_.wait(lock, [this] { return !making_; });
    if (!wanted_ || held_ || !weak_.Expired()) return;
    audio::Clip c = Make(lock);
    if (keep_ || wanted_) held_ = c;
    done_.notify_all();
  }

  // Drops the cache's own hold (a kept sound stays).
  void LetGo() {
    std::lock_guard lock(mutex_);
    Unwant();
  }

 private:
  // Makes the clip with the lock let go meanwhile (others see `making_`),
  // and notes it for whoever asks next.
  audio::Clip Make(std::unique_lock<std::mutex>& lock) {
    making_ = true;
    lock.unlock();
    audio::Clip c = ToClip(make_(), name_);
    lock.lock();
    making_ = false;
    weak_ = audio::WeakClip(c);
    return c;
  }

  void Unwant() {
    if (keep_) return;
    wanted_ = false;
    held_ = {};
  }

  std::mutex mutex_;
  std::condition_variable done_;
  bool making_ = false;
  bool queued_ = false;  // waiting in the background maker's queue
  bool wanted_ = false;  // prefetched and not yet handed out or let go
  std::string name_;
  std::function<audio::dsp::Pcm()> make_;
  bool keep_ = true;
  audio::Clip held_;      // the cache's own hold
  audio::WeakClip weak_;  // the clip while anyone holds it
};

// The generated sounds: every device plays the same data.
std::map<std::string, std::shared_ptr<Made>, std::less<>>& GeneratedCache() {
  static std::map<std::string, std::shared_ptr<Made>, std::less<>> cache;
  return cache;
}

std::mutex& GeneratedCacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// The cache's entry for a generated sound, made on first sight; null if no
// sound has that name.
std::shared_ptr<Made> Entry(std::string_view name) {
  auto& cache = GeneratedCache();
  std::lock_guard lock(GeneratedCacheMutex());
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const audio::GeneratedSound* sound = audio::FindGeneratedSound(name);
  if (!sound) return nullptr;
  return cache.emplace(sound->name, std::make_shared<Made>(*sound)).first->second;
}

// The background maker: one thread going through the sounds queued for it in
// turn. A process that ends first stops it after the sound in hand.
class BackgroundMaker {
 public:
  ~BackgroundMaker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Add(std::shared_ptr<Made> made) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(made));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      std::shared_ptr<Made> next = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      next->MakeAhead();
      next.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Made>> queue_;
  bool stop_ = false;
  std::thread thread_;
};

BackgroundMaker& Maker() {
  static BackgroundMaker maker;
  return maker;
}

// A silent device only keeps time: it gets clips of the right lengths and no samples.
std::map<std::string, audio::Clip, std::less<>>& SilentCache() {
  static std::map<std::string, audio::Clip, std::less<>> cache;
  return cache;
}

// The generated clip of that name, made now if it is not yet (or waited
// for, if a background thread is making it); null if no sound has that name.
audio::Clip GeneratedClip(std::string_view name, bool silent) {
  if (silent) {
    auto& cache = SilentCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const audio::GeneratedSound* sound = audio::FindGeneratedSound(name);
    if (!sound) return {};
    const audio::dsp::Shape shape = sound->shape();
    audio::Clip clip = audio::Clip::Silent(shape.frames, shape.channels, shape.sampleRate, std::string(name));
    cache.emplace(std::string(name), clip);
    return clip;
  }
  const std::shared_ptr<Made> made = Entry(name);
  return made ? made->Take() : audio::Clip{};
}

}  // namespace

AudioSystem::AudioSystem(const AudioSettings& settings)
    : settings_(settings),
      device_(audio::DeviceSettings{
          .backend = settings.backend, .deviceName = {}, .oneShotVoices = settings.oneShotVoices}),
      roster_(std::make_shared<detail::AudioRoster>()) {
  roster_->system = this;
  device_.SetMasterVolume(settings.masterVolume);
}

AudioSystem::~AudioSystem() {
  // Components that outlive the system keep their voices (the device data is
  // shared) but are no longer synced, and find no clips.
  roster_->system = nullptr;
  roster_->sources.clear();
  roster_->listeners.clear();
}

void AudioSystem::GenerateAll() {
  GeneratedCache();  // made first, so it outlives the maker
  static std::once_flag launched;
  std::call_once(launched, [] {
    for (const audio::GeneratedSound& sound : audio::GeneratedSounds()) {
      if (!sound.atLaunch) continue;
      bool queueIt = false;
      const std::shared_ptr<Made> made = Entry(sound.name);
      if (!made->Ready(queueIt) && queueIt) Maker().Add(made);
    }
  });
}

bool AudioSystem::Prefetch(std::string_view name) {
  if (settings_.backend == audio::Backend::Null) return true;  // silent clips cost nothing to make
  GeneratedCache();
  const std::shared_ptr<Made> made = Entry(name);
  if (!made) return true;  // no generated sound: a file or registered clip, loaded when asked
  bool queueIt = false;
  if (made->Ready(queueIt)) return true;
  if (queueIt) Maker().Add(made);
  return false;
}

audio::Clip AudioSystem::FindClip(std::string_view name) {
  if (name.empty()) return {};
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (audio::Clip made = GeneratedClip(name, settings_.backend == audio::Backend::Null)) return made;
  audio::Clip clip = LoadFile(std::string(name));
  clips_.emplace(std::string(name), clip);  // a miss is remembered too: one log line per name
  return clip;
}

void AudioSystem::LetGo(std::string_view name) {
  if (settings_.backend == audio::Backend::Null) return;
  if (const std::shared_ptr<Made> made = Entry(name)) made->LetGo();
}

void AudioSystem::RegisterClip(const std::string& name, const audio::Clip& clip) { clips_[name] = clip; }

audio::Clip AudioSystem::LoadFile(const std::string& name) {
  std::string root = settings_.contentRoot;
  if (root.empty() && World::Current()) root = World::Current()->scenes().contentRoot();
  const std::filesystem::path dir = std::filesystem::path(root) / "audio";
  for (const char* ext : {".wav", ".ogg"}) {
    const std::filesystem::path file = dir / (name + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return audio::Clip::FromFile(file.string());
  }
  Log("audio: no clip named '" + name + "' (no generated sound, no audio/" + name + ".wav or .ogg)");
  return {};
}

void AudioSystem::SetMasterVolume(float volume) { device_.SetMasterVolume(volume); }
float AudioSystem::masterVolume() const { return device_.MasterVolume(); }

void AudioSystem::AfterLateUpdate(World& world) {
  // The ear: the first enabled listener, else the main camera.
  listenerAt_ = nullptr;
  for (AudioListener* l : roster_->listeners)
    if (l->isActiveAndEnabled()) {
      listenerAt_ = &l->transform();
      break;
    }
  if (!listenerAt_)
    if (Camera* cam = Camera::main(world)) listenerAt_ = &cam->transform();
  if (listenerAt_) device_.SetListener(listenerAt_->position(), listenerAt_->rotation());

  for (AudioSource* s : roster_->sources)
    if (s->isActiveAndEnabled()) s->Sync();

  // Playback runs on the real clock: a paused game (time scale 0) still hears its menus.
  device_.Update(static_cast<float>(world.time().unscaledDeltaTime));
}

}  // namespace kv
