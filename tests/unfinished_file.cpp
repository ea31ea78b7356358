// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unfinished_file.h"

#include <string>
#include <system_error>

#include "tests/soon.h"

namespace korvane::testing {

namespace fs = std::filesystem;

// An unnamed file shows in /proc/<pid>/fd as "<directory>/#<inode> (deleted)".
std::uintmax_t UnfinishedFileSize(const fs::path &directory) {
  const std::string prefix = fs::canonical(directory).string() + "/#";
  std::error_code error;
  std::uintmax_t largest = 0;
  for (const auto &process : fs::directory_iterator("/proc", error)) {
    std::error_code gone;
    for (const auto &entry : fs::directory_iterator(process.path() / "fd", gone)) {
      const std::string target = fs::read_symlink(entry.path(), gone).string();
      if (target.rfind(prefix, 0) != 0 || target.find(" (deleted)") == std::string::npos)
        continue;
      const std::uintmax_t size = fs::file_size(entry.path(), gone);
      if (!gone && size > largest)
        largest = size;
    }
  }
  return largest;
}

bool UnfinishedFileGrows(std::uintmax_t bytes) {
  return Soon([&] { return UnfinishedFileSize(fs::current_path()) > bytes; });
}

} // namespace korvane::testing
