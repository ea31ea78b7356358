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

// How the disk is unmounted: FUSE's own unmounter where there is one
// (fuse3's or fuse's), else the superuser's umount (trixie's fusefat pulls
// in neither).
std::vector<std::string> UnmountCommand(const std::string &directory) {
  for (const char *fusermount : {"/usr/bin/fusermount3", "/usr/bin/fusermount"})
    if (std::filesystem::exists(fusermount))
      return {fusermount, "-u", "-z", directory};
  return {"/usr/bin/umount", "-l", directory};
}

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
  for (const char *tool : {MakeFat, MountFat})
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

std::string FatDisk::FullDiskError() {
  std::error_code unread;
  return std::filesystem::read_symlink(MountFat, unread) == "fusefatfs" ? "I/O error 10005"
                                                                         : "I/O error 112";
}

FatDisk::~FatDisk() {
  if (Mounted())
    Ran(UnmountCommand(Directory));
}

} // namespace korvane::testing
