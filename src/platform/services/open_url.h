// Opening an address with the system (the store app or the browser). Only
// http and https addresses are opened. The runner installs the system's
// opener for a run with a screen; elsewhere (headless runs, tests) the
// address is only logged unless a test installs an opener of its own.
#pragma once

#include <functional>
#include <string>

namespace kv {

// False when the address is refused or the system could not open it.
bool OpenUrl(const std::string& url);
// Replaces the opener (null: log only). The system's opener is SystemUrlOpener.
void SetUrlOpener(std::function<bool(const std::string&)> opener);
bool SystemUrlOpener(const std::string& url);

}  // namespace kv
