// A fresh folder under the system's temporary folder for one test, removed
// with everything in it (read-only entries too) when the TempDir goes.
// Every test that needs a folder on disk takes one of these, so a run
// leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace kvtest {

class TempDir {
 public:
  // `tag` goes into the folder's name (kelvane-TAG-XXXXXX), to tell whose it is.
  explicit TempDir(std::string_view tag = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder (a file or a folder, made or not).
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace kvtest
