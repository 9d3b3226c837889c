// The game's sound players as process-wide state: the music player that
// lives for the whole run and the per-scene effects player.
#pragma once

#include <string>

namespace kv {
class AudioSource;
}

namespace kelvane {

class AudioControllingScript;
class MusicPlayingScript;

// The music player (MusicPlayingScript).
struct MusicPlayingScriptState {
  static inline kv::AudioSource* source = nullptr;  // the shared effects channel
  static inline MusicPlayingScript* delegate = nullptr;
  static inline bool isCreated = false;
  static inline std::string targetMusicFlag;   // "menu" or "game"
  static inline std::string currentMusicFlag;  // the music last acted on
  static void Reset() {
    source = nullptr;
    delegate = nullptr;
    isCreated = false;
    targetMusicFlag.clear();
    currentMusicFlag.clear();
  }
};

// The effects player registered last (AudioControllingScript).
struct AudioControllingScriptState {
  static inline AudioControllingScript* audioControlling = nullptr;
  static void Reset() { audioControlling = nullptr; }
};

inline void ResetAudioState() {
  MusicPlayingScriptState::Reset();
  AudioControllingScriptState::Reset();
}

}  // namespace kelvane
