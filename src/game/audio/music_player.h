// The music player that lives for the whole run: a looping music channel
// (menu music in menus, silence in races) and the shared effects channel
// for clicks, explosions and the countdown; it follows the music and
// effects switches within a frame. AudioControllingScript plays four fixed
// sounds by key, per scene.
#pragma once

#include <string>

#include "game/state/audio_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class AudioSource;
}

namespace kelvane {

inline constexpr const char* kMenuMusic = "music_menu";  // the menus' song

class MusicPlayingScript : public kv::Component, public MusicPlayingScriptState {
  KV_COMPONENT(MusicPlayingScript)
 public:
  std::string bgMusic = kMenuMusic;  // clip names
  std::string blastEffect = "crash";
  std::string buttonEffect = "ui_click";
  kv::AudioSource* backgroungMusic = nullptr;  // the music channel, made at start

  static void Reflect(kv::Fields<MusicPlayingScript>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void playButtonEffect();
  // Stops the music channel and lets go of its song at once.
  void LetGoOfTheSong();

 private:
  bool registered_ = false;
};

class AudioControllingScript : public kv::Component, public AudioControllingScriptState {
  KV_COMPONENT(AudioControllingScript)
 public:
  static constexpr int HIT = 1, CLICKBUTTON = 2, ENGINEPOWERDOWN = 3, ENGINESTART = 4;
  std::string hit = "crash", clickbutton = "ui_click", engineStart = "countdown_go", enginePowerDown = "lose_jingle";
  kv::AudioSource* channel = nullptr;  // own object's

  static void Reflect(kv::Fields<AudioControllingScript>& f);
  void Awake() override;
  void OnDestroy() override;
  void ControllingAudio(int Key);
};

}  // namespace kelvane
