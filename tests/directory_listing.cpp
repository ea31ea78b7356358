// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/directory_listing.h"

#include "tests/scratch_directory.h"

namespace korvane::testing {

DirectoryListing ListDirectory(const std::filesystem::path &directory) {
  DirectoryListing listing;
  for (const auto &entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      listing[name] = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    else if (entry.is_regular_file())
      listing[name] = ReadFile(entry.path());
    else
      listing[name] = "<other>";
  }
  return listing;
}

} // namespace korvane::testing
