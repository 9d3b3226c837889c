// Where the game keeps its per-user files (the store, the log).
#pragma once

#include <string>

namespace kv {

// The per-user data folder, without a trailing slash, created if missing.
// Linux desktop: $XDG_DATA_HOME/kelvane when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/kelvane (the home folder from the password
// database if HOME is unset). Elsewhere (Android, iOS, macOS, Windows):
// SDL_GetPrefPath("", "kelvane"). Returns "" when no folder can be named;
// OpenStore("") then falls back to memory with a log line.
std::string DefaultDataDir();

}  // namespace kv
