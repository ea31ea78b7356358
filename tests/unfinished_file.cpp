// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unfinished_file.h"

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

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
  for (int tries = 0; tries < 2000; ++tries) {
    if (UnfinishedFileSize(fs::current_path()) > bytes)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

} // namespace korvane::testing
