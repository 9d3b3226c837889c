#include "game/audio/music_player.h"

#include "game/audio/effects_channel.h"
#include "game/race/monitor.h"
#include "game/state/keys.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace kelvane {
namespace {
constexpr float kBlastShare = 0.33f;  // linear gain of each of the three blasts
}  // namespace

void RequestMusic(const std::string& kind) { MusicPlayingScript::targetMusicFlag = kind; }

void StopMusicForRace() {
  MusicPlayingScript::targetMusicFlag = "game";
  if (MusicPlayingScript* player = MusicPlayingScript::delegate; player && player->backgroungMusic) {
    player->LetGoOfTheSong();
    MusicPlayingScript::currentMusicFlag = "game";
  } else if (kv::World* world = kv::World::Current()) {
    // No player yet (a race launched straight away): the menu's song, made
    // at launch for a menu the run skips, is not needed.
    if (auto* audio = world->service<kv::AudioSystem>()) audio->LetGo(kMenuMusic);
  }
}

void PlayOnEffectsChannel(const std::string& clip) {
  if (MusicPlayingScript::source && !clip.empty()) MusicPlayingScript::source->PlayOneShot(clip);
}

void MusicPlayingScript::Reflect(kv::Fields<MusicPlayingScript>& f) {
  f.Add("bgMusic", &MusicPlayingScript::bgMusic)
      .Add("blastEffect", &MusicPlayingScript::blastEffect)
      .Add("buttonEffect", &MusicPlayingScript::buttonEffect);
}

void MusicPlayingScript::Awake() {
  world().DontDestroyOnLoad(&gameObject());
  targetMusicFlag = "menu";
  kv::Store& s = world().store();
  if (s.GetInt(keys::kMusic, 0) == 0) s.SetInt(keys::kMusic, keys::kOn);
  if (s.GetInt(keys::kEffects, 0) == 0) s.SetInt(keys::kEffects, keys::kOn);
  if (isCreated) {
    world().Destroy(&gameObject());
    return;
  }
  delegate = this;
  isCreated = true;
  registered_ = true;
}

void MusicPlayingScript::Start() {
  if (!registered_) return;
  Monitor::isMusicOn = world().store().GetInt(keys::kMusic, keys::kOn);
  // Two channels on child objects: the music loops, the effects take one-shots.
  kv::GameObject* music = world().CreateObject("MusicChannel", &transform());
  music->SetActive(false);
  backgroungMusic = music->AddComponent<kv::AudioSource>();
  // No clip yet: the song is set (and made, if it is not) when a menu asks
  // for music, so a race launched straight away never makes it.
  backgroungMusic->loop = true;
  backgroungMusic->volume = 0.7f;
  backgroungMusic->playOnAwake = false;
  music->SetActive(true);
  kv::GameObject* effects = world().CreateObject("EffectsChannel", &transform());
  effects->SetActive(false);
  source = effects->AddComponent<kv::AudioSource>();
  source->playOnAwake = false;
  effects->SetActive(true);
}

void MusicPlayingScript::OnDestroy() {
  if (delegate != this) return;
  delegate = nullptr;
  isCreated = false;
  source = nullptr;
}

void MusicPlayingScript::Update() {
  if (!registered_ || !backgroungMusic) return;
  if (Monitor::isMusicOn == keys::kOn && currentMusicFlag != targetMusicFlag) {
    if (targetMusicFlag == "menu") {
      // The song is made again after a race let it go: it starts once made,
      // a few frames on, rather than stalling the menu's first frame.
      auto* audio = world().service<kv::AudioSystem>();
      if (!audio || audio->Prefetch(bgMusic)) {
        backgroungMusic->clip = bgMusic;
        backgroungMusic->Play();
        currentMusicFlag = targetMusicFlag;
      }
    } else {
      if (targetMusicFlag == "game") LetGoOfTheSong();
      currentMusicFlag = targetMusicFlag;
    }
  }
  if (Monitor::isMusicOn == keys::kOff && (backgroungMusic->isPlaying() || !backgroungMusic->clip.empty())) {
    LetGoOfTheSong();
    currentMusicFlag.clear();
  }
  if (Monitor::playEffect == 1 || Monitor::playEffect == 2) {
    // Three at once, each at a third of full scale: a burst as loud as one
    // blast at full, not three summed into the limiter.
    for (int i = 0; i < 3; ++i) source->PlayOneShot(blastEffect, kBlastShare);
    Monitor::playEffect = 0;
  }
  source->mute = Monitor::isEffectsOn != keys::kOn;
}

void MusicPlayingScript::LetGoOfTheSong() {
  // Silent in races and with the music off: the channel drops its clip, and
  // with it the song's samples (the next menu makes them again).
  backgroungMusic->Stop();
  backgroungMusic->clip.clear();
  backgroungMusic->Sync();
  if (auto* audio = world().service<kv::AudioSystem>()) audio->LetGo(bgMusic);
}

void MusicPlayingScript::playButtonEffect() {
  if (source) source->PlayOneShot(buttonEffect);
}

KV_REGISTER_COMPONENT(MusicPlayingScript)

void AudioControllingScript::Reflect(kv::Fields<AudioControllingScript>& f) {
  f.Add("hit", &AudioControllingScript::hit)
      .Add("clickbutton", &AudioControllingScript::clickbutton)
      .Add("engineStart", &AudioControllingScript::engineStart)
      .Add("enginePowerDown", &AudioControllingScript::enginePowerDown);
}

void AudioControllingScript::Awake() {
  audioControlling = this;
  channel = gameObject().GetComponent<kv::AudioSource>();
  if (!channel) {
    channel = gameObject().AddComponent<kv::AudioSource>();
    channel->playOnAwake = false;
  }
  if (auto* in = world().service<kv::Input>()) in->SetTargetFrameRate(60);
}

void AudioControllingScript::OnDestroy() {
  if (audioControlling == this) audioControlling = nullptr;
}

void AudioControllingScript::ControllingAudio(int Key) {
  if (!channel) return;
  const std::string* clip = Key == HIT ? &hit : Key == CLICKBUTTON ? &clickbutton : Key == ENGINEPOWERDOWN ? &enginePowerDown
                            : Key == ENGINESTART                  ? &engineStart
                                                                  : nullptr;
  if (!clip) return;
  channel->loop = false;
  channel->PlayOneShot(*clip, 1.0f);
}

KV_REGISTER_COMPONENT(AudioControllingScript)

}  // namespace kelvane
