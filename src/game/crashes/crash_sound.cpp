/*
 * Turns a shared crash flag into a one-shot sound and sets the source's mute from the game status,
 * both polled every frame.
 */
#include "game/crashes/crash_sound.h"

#include "game/crashes/hit_walls.h"
#include "game/state/monitor_state.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"

namespace kelvane {

void CrashSound::Reflect(kv::Fields<CrashSound>& f) {
  f.Add("crash", &CrashSound::crash).Add("source", &CrashSound::source);
}

void CrashSound::Awake() {
  if (!source) source = GetComponent<kv::AudioSource>();
}

void CrashSound::Start() {
  if (source && MonitorState::isMusicOn == 2) source->Stop();
}

void CrashSound::Update() {
  if (!source) return;
  if (MonitorState::isEffectsOn == 1 && HitWalls::crashSounds) {
    // Lowering the flag keeps one crash from playing again next frame.
    HitWalls::crashSounds = false;
    source->PlayOneShot(crash, kVolume);
  }
  const int32_t s = MonitorState::gameStatus;
  // The range test relies on the result states being numbered consecutively from kWon to
  // kLostResultsShown.
  if (s == GameStatus::kPaused || (s >= GameStatus::kWon && s <= GameStatus::kLostResultsShown)) {
    source->mute = true;
  } else if (MonitorState::isMusicOn == 1) {
    source->mute = false;
  }
}

KV_REGISTER_COMPONENT(CrashSound)

}  // namespace kelvane
