// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/small_disk.h"

#include <filesystem>
#include <sys/mount.h>

namespace korvane::testing {

SmallDisk::SmallDisk(const std::string &directory, std::size_t kilobytes)
    : Directory(std::filesystem::absolute(directory).string()) {
  std::filesystem::create_directory(Directory);
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  IsMounted = mount("korvane-test", Directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool SmallDisk::MakeReadOnly() {
  return IsMounted &&
         mount("korvane-test", Directory.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

SmallDisk::~SmallDisk() {
  if (IsMounted)
    umount2(Directory.c_str(), MNT_DETACH);
}

} // namespace korvane::testing
