/*
 * Picks the per-user folder by asking several sources in turn and keeping the first non-empty
 * path. On desktop Linux the environment comes first, then the password database, with SDL as the
 * last resort; elsewhere SDL is the sole source. Between the helpers an empty string means "no
 * answer", which is what hands control to the next source.
 */
#include "platform/store/data_dir.h"

#include <SDL.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/log.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>
#define KV_XDG_DATA_DIR 1
#endif

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppName = "kelvane";

std::string SdlPrefDir() {
  char* pref = SDL_GetPrefPath("", kAppName);  // needs no SDL_Init; creates the folder
  if (!pref) return "";
  std::string dir = pref;
  SDL_free(pref);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

#ifdef KV_XDG_DATA_DIR
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  // An empty or relative HOME counts as unset and falls through to the password database.
  if (home && home[0] == '/') return home;
  // The strings `entry` points to live in this buffer, so it must last until pw_dir is copied on
  // return.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

// The XDG base directory rules: a relative XDG_DATA_HOME is to be ignored.
std::string XdgDataDir() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const std::string home = HomeDir(); !home.empty()) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return "";
  }
  // Purely textual, no disk access: `/data/x/../` gives `/data/kelvane`.
  std::string dir = (base / kAppName).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}
#endif

}  // namespace

std::string DefaultDataDir() {
  std::string dir;
#ifdef KV_XDG_DATA_DIR
  dir = XdgDataDir();
#endif
  if (dir.empty()) dir = SdlPrefDir();
  if (dir.empty()) {
    Log("store: no per-user data folder (neither XDG_DATA_HOME nor HOME is usable)");
    return "";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // A failure is only logged and the path still returned, so a non-empty result does not prove the
  // folder exists.
  if (ec) Log("store: cannot create the data folder " + dir + " (" + ec.message() + ")");
  return dir;
}

}  // namespace kv
