#include "platform/audio/audio_system.h"

#include <algorithm>
#include <filesystem>
#include <atomic>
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

// One generated sound of the process: made once, by whichever thread asks
// first (the background maker or a frame that needs it now); a second asker
// waits for the first.
struct Made {
  std::once_flag once;
  std::string name;
  std::function<audio::dsp::Pcm()> make;
  audio::Clip clip;
  const audio::Clip& Get() {
    std::call_once(once, [this] { clip = ToClip(make(), name); });
    return clip;
  }
};

// The generated sounds, made once per process: every device plays the same data.
std::map<std::string, std::shared_ptr<Made>, std::less<>>& GeneratedCache() {
  static std::map<std::string, std::shared_ptr<Made>, std::less<>> cache;
  return cache;
}

// The background maker: one thread going through the sounds in the order they
// were registered. A process that ends first stops it after the sound in hand.
class BackgroundMaker {
 public:
  ~BackgroundMaker() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool started() const { return thread_.joinable(); }
  void Start(std::vector<std::shared_ptr<Made>> queue) {
    thread_ = std::thread([this, queue = std::move(queue)] {
      for (const std::shared_ptr<Made>& m : queue) {
        if (stop_) return;
        m->Get();
      }
    });
  }

 private:
  std::atomic<bool> stop_{false};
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
  auto& cache = GeneratedCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second->Get();
  const audio::GeneratedSound* sound = audio::FindGeneratedSound(name);
  if (!sound) return {};
  auto made = std::make_shared<Made>();
  made->name = sound->name;
  made->make = sound->make;
  return cache.emplace(std::string(name), std::move(made)).first->second->Get();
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
  auto& cache = GeneratedCache();  // made first, so it outlives the maker
  if (Maker().started()) return;
  std::vector<std::shared_ptr<Made>> queue;
  for (const audio::GeneratedSound& sound : audio::GeneratedSounds()) {
    auto it = cache.find(sound.name);
    if (it == cache.end()) {
      auto made = std::make_shared<Made>();
      made->name = sound.name;
      made->make = sound.make;
      it = cache.emplace(sound.name, std::move(made)).first;
    }
    queue.push_back(it->second);
  }
  Maker().Start(std::move(queue));
}

audio::Clip AudioSystem::FindClip(std::string_view name) {
  if (name.empty()) return {};
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (audio::Clip made = GeneratedClip(name, settings_.backend == audio::Backend::Null)) return made;
  audio::Clip clip = LoadFile(std::string(name));
  clips_.emplace(std::string(name), clip);  // a miss is remembered too: one log line per name
  return clip;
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
