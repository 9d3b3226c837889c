/*
 * Checks a link, remembers it and hands it to one process-wide opener, or to the log while none is
 * set; SDL is reached only through the opener that InstallSystemUrlOpener sets.
 */
#include "platform/runtime/open_url.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace kv {
namespace {
std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::string& Last() {
  static std::string s;
  return s;
}
// Takes at most 2047 bytes with a lower-case scheme at the very start. Bytes up to the space
// (0x20) are refused; those from 0x80 up pass, thanks to the unsigned cast.
bool Safe(const std::string& url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  for (const char c : url)
    if (static_cast<unsigned char>(c) < 0x21 || c == '"' || c == '\\' || c == '`') return false;
  return scheme && url.size() < 2048;
}
}  // namespace

bool OpenUrl(const std::string& url) {
  if (!Safe(url)) {
    Log("not opening a link that is not a plain http(s) address: " + url.substr(0, 80));
    return false;
  }
  Last() = url;
  if (Opener()) Opener()(url);
  else Log("open link: " + url);
  return true;
}

void SetUrlOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

const std::string& LastOpenedUrl() { return Last(); }

void InstallSystemUrlOpener() {
  SetUrlOpener([](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) Log(std::string("cannot open link: ") + SDL_GetError());
  });
}

}  // namespace kv
