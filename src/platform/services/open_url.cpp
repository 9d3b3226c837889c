/*
 * Passes web addresses to one replaceable opener shared by the whole process.
 */
#include "platform/services/open_url.h"

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/net/http.h"

namespace kv {
namespace {
// Built on the first call, so it is ready even for a caller running during static initialisation.
std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}
}  // namespace

bool OpenUrl(const std::string& url) {
  if (!net::IsWebUrl(url)) {
    Log("open url: refused \"" + url + "\"");
    return false;
  }
  // With no opener set, logging counts as success and the caller gets true.
  if (!Opener()) {
    Log("open url: " + url);
    return true;
  }
  return Opener()(url);
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool SystemUrlOpener(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log(std::string("open url: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace kv
