// The game's UI artwork, drawn by code at start-up: round buttons, stars,
// locks and the like, registered with the graphics service by name.
#pragma once

namespace kv {
class Graphics;
}

namespace kelvane {

// Registers "disc", "ring", "star", "star_empty" and "lock" (white on
// transparent, tinted by the widgets that show them).
void RegisterProceduralArt(kv::Graphics& graphics);

}  // namespace kelvane
