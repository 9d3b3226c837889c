// The game's UI artwork, drawn by code at start-up: round buttons, stars,
// locks and the like, registered with the graphics service by name.
#pragma once

namespace kv {
class Graphics;
}

namespace kelvane {

// Registers "disc", "ring", "star", "star_empty", "lock" and the countdown's
// "count_1", "count_2", "count_3", "count_go" (white on transparent, tinted
// by the widgets that show them), and the language flags "flag_en",
// "flag_fr", "flag_de", "flag_da", "flag_nl", "flag_it", "flag_es", "flag_pt".
// Also registers the menus' artwork (RegisterMenuArt).
void RegisterProceduralArt(kv::Graphics& graphics);

// The menus' "menu_backdrop", "level_card", "stars_0" .. "stars_3",
// "level_lock", "level_greyout", "toggle_on" and "toggle_off" (in colour).
void RegisterMenuArt(kv::Graphics& graphics);

}  // namespace kelvane
