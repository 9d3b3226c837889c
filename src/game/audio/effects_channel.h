// The music player's side the race screens use: asking for a kind of music
// and playing one-shots on the shared effects channel. With no music player
// in the run yet, both do nothing.
#pragma once

#include <string>

namespace kelvane {

// "menu" plays the menu music, "game" plays none.
void RequestMusic(const std::string& kind);
// A race is about to load: the menu's music stops now, and its song goes
// before the track is built (the peak of the load) rather than at the race's
// first frame.
void StopMusicForRace();
// Plays a clip once on the effects channel; skipped when there is none.
void PlayOnEffectsChannel(const std::string& clip);

}  // namespace kelvane
