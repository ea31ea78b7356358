// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fat_disk.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/child_process.h"

namespace korvane::testing {
namespace {

constexpr const char *MakeFat = "/usr/sbin/mkfs.vfat";
constexpr const char *MountFat = "/usr/bin/fusefat";
constexpr const char *Unmount = "/usr/bin/fusermount";

// "" when the program ran and succeeded, else what went wrong. Its output
// goes nowhere: fusefat leaves a daemon behind that would hold a pipe open.
std::string Ran(const std::vector<std::string> &arguments) {
  const ExitStatus status =
      WaitForExit(StartProgram(arguments, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, -1));
  if (status == ExitStatus::Exited(0))
    return "";
  return arguments[0] + " failed";
}

} // namespace

FatDisk::FatDisk(const std::string &directory, std::size_t kilobytes)
    : Directory(std::filesystem::absolute(directory).string()) {
  namespace fs = std::filesystem;
  for (const char *tool : {MakeFat, MountFat, Unmount})
    if (!fs::exists(tool)) {
      Failure = std::string(tool) + " is not installed";
      return;
    }
  if (!fs::exists("/dev/fuse")) {
    Failure = "no /dev/fuse here";
    return;
  }
  const std::string image = Directory + ".img";
  fs::create_directory(Directory);
  std::ofstream{image}.close();
  fs::resize_file(image, kilobytes * 1024);
  Failure = Ran({MakeFat, image});
  if (Failure.empty())
    Failure = Ran({MountFat, "-o", "rw+", image, Directory});
  struct stat mounted {};
  struct stat parent {};
  if (Failure.empty() && (stat(Directory.c_str(), &mounted) != 0 ||
                          stat(fs::path(Directory).parent_path().c_str(), &parent) != 0 ||
                          mounted.st_dev == parent.st_dev))
    Failure = "fusefat mounted nothing";
}

FatDisk::~FatDisk() {
  if (Mounted())
    Ran({Unmount, "-u", "-z", Directory});
}

} // namespace korvane::testing
