// Artwork of the classic menus, drawn by code: button plates, arrows, the
// sound switch, the help pictures, the splash backdrop, and one cover per
// level for the carousel and the track picker.
#pragma once

#include <string>

namespace kv {
class Graphics;
}

namespace kelvane {

// Registers the textures "legacy_plate", "legacy_plate_lit", "legacy_plate_dim",
// "legacy_round", "arrow_left", "arrow_right", "legacy_plus", "legacy_minus",
// "sound_on", "sound_off", "help_touch", "help_tilt", "legacy_backdrop",
// "legacy_splash", "legacy_marker", "app_card", the level tiles and the
// other apps' pictures. Painted once per graphics service, when a classic
// screen first opens (not at start-up: it takes tens of milliseconds).
void RegisterLegacyArt(kv::Graphics& graphics);

// The picture of level `level` (from 1): "cover_" + level, as a texture and
// as an unlit material of the same name. Registered for 1 .. count, each once.
std::string CoverName(int level);
void RegisterLevelCovers(kv::Graphics& graphics, int count);

}  // namespace kelvane
