// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/state_directory.h"

#include <cstdlib>
#include <stdexcept>

namespace korvane::testing {

namespace fs = std::filesystem;

StateDirectory::StateDirectory() {
  const char *previous = std::getenv("XDG_STATE_HOME");
  HadPrevious = previous != nullptr;
  Previous = HadPrevious ? previous : "";
  std::string pattern = (fs::temp_directory_path() / "korvane-state-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a state directory");
  Directory = pattern;
  setenv("XDG_STATE_HOME", pattern.c_str(), 1);
}

StateDirectory::~StateDirectory() {
  if (HadPrevious)
    setenv("XDG_STATE_HOME", Previous.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
  std::error_code ignored;
  fs::remove_all(Directory, ignored);
}

std::string StateDirectory::Environment() const { return "XDG_STATE_HOME=" + Directory.string(); }

DirectoryListing StateDirectory::Journals() const {
  return fs::exists(Directory / "korvane") ? ListDirectory(Directory / "korvane")
                                           : DirectoryListing{};
}

} // namespace korvane::testing
