#include "game/ghost/ghost_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace kelvane {

namespace fs = std::filesystem;

namespace {
// A ghost file of the longest run kept, with room to spare.
constexpr uintmax_t kMaxGhostBytes = uintmax_t{24} << 20;
}  // namespace

std::string GhostPath(const std::string& dataDir, int level) {
  if (dataDir.empty()) return "";
  return (fs::path(dataDir) / "ghosts" / ("level_" + std::to_string(level) + ".ghost")).string();
}

bool SaveGhost(const std::string& dataDir, const GhostRun& run) {
  const std::string path = GhostPath(dataDir, run.level);
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    kv::Log("ghost: cannot write " + path + ": " + ec.message());
    return false;
  }
  const std::string bytes = EncodeGhostFile(run);
  const std::string temp = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    kv::Log("ghost: cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int err = ok ? 0 : errno;
  if (std::fflush(f) != 0 && ok) ok = false, err = errno;
  // On the disk before the rename, so the new name never points at a hole.
  if (ok && fsync(fileno(f)) != 0 && errno != EINVAL) ok = false, err = errno;
  if (std::fclose(f) != 0 && ok) ok = false, err = errno;
  if (ok) {
    fs::rename(temp, path, ec);
    if (!ec) return true;
    kv::Log("ghost: cannot write " + path + ": " + ec.message());
  } else {
    kv::Log("ghost: cannot write " + path + ": " + std::strerror(err ? err : EIO));
  }
  fs::remove(temp, ec);
  return false;
}

bool LoadGhost(const std::string& dataDir, int level, GhostRun& run) {
  run = {};
  const std::string path = GhostPath(dataDir, level);
  if (path.empty()) return false;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    kv::Log("ghost: none kept for level " + std::to_string(level));
    return false;
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxGhostBytes) {
    kv::Log("ghost: " + path + (ec ? ": cannot be read: " + ec.message() : std::string(": larger than a ghost can be")));
    return false;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const bool read = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int err = errno;
  if (f) std::fclose(f);
  if (!read) {
    kv::Log("ghost: " + path + ": cannot be read: " + std::strerror(err ? err : EIO));
    return false;
  }
  std::string error;
  if (!DecodeGhostFile(bytes, path, run, error)) {
    kv::Log(error);
    return false;
  }
  if (run.level != level) {
    kv::Log("ghost: " + path + ": holds a run of level " + std::to_string(run.level));
    run = {};
    return false;
  }
  return true;
}

}  // namespace kelvane
