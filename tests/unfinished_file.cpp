// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/unfinished_file.h"

#include <string>
#include <system_error>

#include "tests/soon.h"

namespace korvane::testing {

namespace fs = std::filesystem;

// An unnamed file shows in /proc/<pid>/fd as "<directory>/#<inode> (deleted)".
bool HoldsUnfinishedFile(const fs::path &directory) {
  std::error_code missing;
  const fs::path where = fs::canonical(directory, missing);
  if (missing)
    return false;
  const std::string prefix = where.string() + "/#";
  std::error_code error;
  for (const auto &process : fs::directory_iterator("/proc", error)) {
    std::error_code gone;
    for (const auto &entry : fs::directory_iterator(process.path() / "fd", gone)) {
      const std::string target = fs::read_symlink(entry.path(), gone).string();
      if (target.rfind(prefix, 0) == 0 && target.find(" (deleted)") != std::string::npos)
        return true;
    }
  }
  return false;
}

bool UnfinishedFileOpens(const fs::path &directory) {
  return Soon([&] { return HoldsUnfinishedFile(directory); });
}

} // namespace korvane::testing
