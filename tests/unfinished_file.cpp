// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unfinished_file.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace korvane::testing {

namespace fs = std::filesystem;

// An unnamed file shows in /proc/<pid>/fd as "<directory>/#<inode> (deleted)".
std::uintmax_t UnfinishedFileSize(pid_t process) {
  std::error_code error;
  std::uintmax_t largest = 0;
  const fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
  for (const auto &entry : fs::directory_iterator(descriptors, error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (target.find("/#") == std::string::npos || target.find(" (deleted)") == std::string::npos)
      continue;
    const std::uintmax_t size = fs::file_size(entry.path(), error);
    if (!error && size > largest)
      largest = size;
  }
  return largest;
}

bool UnfinishedFileGrows(pid_t process, std::uintmax_t bytes) {
  for (int tries = 0; tries < 2000; ++tries) {
    if (UnfinishedFileSize(process) > bytes)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

} // namespace korvane::testing
