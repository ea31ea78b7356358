// SPDX-License-Identifier: GPL-3.0-or-later
// Windows lets no test mount a small file system of its own: the disk is
// never there, and the tests that need it skip.
#include "tests/small_disk.h"

#include <filesystem>

namespace korvane::testing {

SmallDisk::SmallDisk(const std::string &directory, std::size_t)
    : Directory(std::filesystem::absolute(directory).string()) {
  std::filesystem::create_directory(Directory);
}

SmallDisk::~SmallDisk() = default;

} // namespace korvane::testing
