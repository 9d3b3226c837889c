// Opening a web or store link with the system (browser, store app). Only
// http and https links are opened; anything else is refused with a log line,
// so a link from content can never start a program. Until a window owner
// installs the system opener (the runner does, with a window), links are only
// logged: headless runs and tests open nothing.
#pragma once

#include <functional>
#include <string>

namespace kv {

// True when the link was handed on (to the opener installed, or the log).
bool OpenUrl(const std::string& url);
// Replaces the opener; null puts back the logging one.
void SetUrlOpener(std::function<void(const std::string&)> opener);
// The link handed on last ("" none), for tests.
const std::string& LastOpenedUrl();
void InstallSystemUrlOpener();

}  // namespace kv
