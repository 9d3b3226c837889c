#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kvtest {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view tag) {
  std::string templ = (fs::temp_directory_path() / ("kelvane-" + std::string(tag) + "-XXXXXX")).string();
  if (!mkdtemp(templ.data())) {
    ADD_FAILURE() << "cannot make a temporary folder " << templ << ": " << std::strerror(errno);
    return;
  }
  path_ = templ;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // A test may have taken the owner's rights away (a read-only save folder):
  // give them back everywhere first, or the folder could not be emptied.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  ec.clear();
  fs::remove_all(path_, ec);
  if (ec) ADD_FAILURE() << "cannot remove the temporary folder " << path_ << ": " << ec.message();
}

std::string TempDir::File(std::string_view name) const { return (fs::path(path_) / name).string(); }

}  // namespace kvtest
