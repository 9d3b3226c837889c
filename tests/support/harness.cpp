#include "support/harness.h"

#include <cstdlib>
#include <filesystem>

#include "game/state/game_state.h"
#include "platform/core/log.h"

namespace kvtest {

LogCapture::LogCapture() {
  id_ = kv::log::AddSink([this](std::string_view l) { lines_.emplace_back(l); });
}
LogCapture::~LogCapture() { kv::log::RemoveSink(id_); }

bool LogCapture::Contains(const std::string& needle) const {
  for (auto& l : lines_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

std::string LogCapture::Joined() const {
  std::string s;
  for (auto& l : lines_) s += l + "\n";
  return s;
}

std::string AssetDir() { return KELVANE_ASSET_DIR; }

std::string MakeTempDir(const std::string& tag) {
  std::string tmpl = (std::filesystem::temp_directory_path() / ("kelvane-" + tag + "-XXXXXX")).string();
  char* made = mkdtemp(tmpl.data());
  return made ? std::string(made) : std::string();
}

WorldTest::WorldTest() {
  kelvane::ResetGameState();
  kv::log::SetStderr(false);
  world.scenes().SetContentRoot(AssetDir());
}

WorldTest::~WorldTest() {
  kelvane::ResetGameState();
  kv::log::SetStderr(true);
}

}  // namespace kvtest
