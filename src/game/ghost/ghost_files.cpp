/*
 * Maps a level to its files under the data folder and carries runs between those files and memory.
 * Saving adds the encoded run to the race's replay, writes that, then drops the level's
 * older-format file. Loading looks for the replay first and turns to the older file when no replay
 * is there; by either path the run must name the level asked for.
 */
#include "game/ghost/ghost_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// A former ghost file of the longest run kept, with room to spare.
constexpr uintmax_t kMaxFormerGhostBytes = uintmax_t{24} << 20;

// An empty folder gives an empty path, which SaveGhost and LoadGhost take as nowhere to keep
// ghosts. Level 3 with ".replay" ends in ghosts/level_3.replay.
std::string LevelFile(const std::string& dataDir, int level, const char* extension) {
  if (dataDir.empty()) return "";
  return (fs::path(dataDir) / "ghosts" / ("level_" + std::to_string(level) + extension)).string();
}

// The replay reader's message, as the ghost's: "ghost: <file> ...".
std::string AsGhostLine(const std::string& error) {
  constexpr std::string_view kReplay = "replay: ";
  return "ghost: " + (error.rfind(kReplay, 0) == 0 ? error.substr(kReplay.size()) : error);
}

// A run read for `level` that is another level's is refused (and cleared).
bool IsRunOf(GhostRun& run, int level, const std::string& path) {
  if (run.level == level) return true;
  // Logged before the reset, which would wipe the level number the message needs.
  kv::Log("ghost: " + path + ": holds a run of level " + std::to_string(run.level));
  run = {};
  return false;
}

bool LoadFormerGhost(const std::string& path, int level, GhostRun& run) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > kMaxFormerGhostBytes) {
    kv::Log("ghost: " + path +
            (ec ? ": cannot be read: " + ec.message() : std::string(": larger than a ghost can be")));
    return false;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const bool read = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Copied before fclose, which may change errno; a zero is reported as EIO below.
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
  return IsRunOf(run, level, path);
}

}  // namespace

std::string GhostPath(const std::string& dataDir, int level) { return LevelFile(dataDir, level, ".replay"); }
std::string FormerGhostPath(const std::string& dataDir, int level) { return LevelFile(dataDir, level, ".ghost"); }

bool SaveGhost(const std::string& dataDir, const GhostRun& run, kv::ReplayData race) {
  const std::string path = GhostPath(dataDir, run.level);
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    kv::Log("ghost: cannot write " + path + ": " + ec.message());
    return false;
  }
  race.extra[kGhostSection] = EncodeGhostSection(run);
  // The older file is removed after this write succeeds, so a failed save leaves it in place. A
  // failed removal is ignored, since LoadGhost prefers the replay.
  if (!kv::WriteReplayFile(path, race)) return false;
  // The level's ghost of the former kind has been replaced.
  fs::remove(FormerGhostPath(dataDir, run.level), ec);
  return true;
}

// The run is reset first and again by the decoders when they fail, so a false return leaves it
// empty.
bool LoadGhost(const std::string& dataDir, int level, GhostRun& run, std::string* file) {
  run = {};
  const std::string path = GhostPath(dataDir, level);
  if (path.empty()) return false;
  if (file) *file = path;
  std::error_code ec;
  // A replay that exists but is damaged fails the load; it does not fall back to the older file.
  if (!fs::exists(path, ec)) {
    const std::string former = FormerGhostPath(dataDir, level);
    if (fs::exists(former, ec)) {
      if (file) *file = former;
      return LoadFormerGhost(former, level, run);
    }
    kv::Log("ghost: none kept for level " + std::to_string(level));
    return false;
  }
  kv::ReplayData race;
  std::string error;
  if (kv::ReadReplayFile(path, race, error) != 0) {
    kv::Log(AsGhostLine(error));
    return false;
  }
  const std::string scene = "level_" + std::to_string(level);
  if (race.header.scene != scene) {
    kv::Log("ghost: " + path + ": holds a race of " + race.header.scene + ", not " + scene);
    return false;
  }
  const auto section = race.extra.find(kGhostSection);
  if (section == race.extra.end()) {
    kv::Log("ghost: " + path + ": holds no ghost");
    return false;
  }
  if (!DecodeGhostSection(section->second, run, error)) {
    kv::Log("ghost: " + path + ": " + error);
    return false;
  }
  return IsRunOf(run, level, path);
}

}  // namespace kelvane
