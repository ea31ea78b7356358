// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/xfs_disk.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/run_program.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char *MakeXfs = "/usr/sbin/mkfs.xfs";
constexpr const char *LoopSetup = "/usr/sbin/losetup";
// The smallest xfs that mkfs.xfs makes.
constexpr std::uintmax_t ImageBytes = 300u << 20;

// xfs's own request to stop the file system, and its flag for stopping
// without writing the log out first.
constexpr unsigned long GoingDown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t WithoutLogFlush = 2;

ProgramResult Run(const std::vector<std::string> &arguments) {
  return RunProgram(arguments, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"});
}

} // namespace

XfsDisk::XfsDisk(const std::string &directory)
    : Directory(fs::absolute(directory).string()) {
  if (geteuid() != 0) {
    Failure = "only the superuser mounts file systems";
    return;
  }
  if (!fs::exists(MakeXfs) || !fs::exists(LoopSetup)) {
    Failure = "xfsprogs or losetup is not installed";
    return;
  }
  const std::string image = Directory + ".img";
  std::ofstream{image}.close();
  fs::resize_file(image, ImageBytes);
  if (Run({MakeXfs, "-q", image}).Status != ExitStatus::Exited(0)) {
    Failure = "mkfs.xfs failed";
    return;
  }
  const ProgramResult loop = Run({LoopSetup, "--find", "--show", image});
  if (loop.Status != ExitStatus::Exited(0) || loop.Output.empty()) {
    Failure = "no loop device: " + loop.Error;
    return;
  }
  Device = loop.Output.substr(0, loop.Output.find('\n'));
  fs::create_directory(Directory);
  if (!Mount())
    Failure = "the kernel mounts no xfs here";
}

XfsDisk::~XfsDisk() {
  umount2(Directory.c_str(), MNT_DETACH);
  if (!Device.empty())
    Run({LoopSetup, "--detach", Device});
}

bool XfsDisk::Mount() {
  return mount(Device.c_str(), Directory.c_str(), "xfs", 0, nullptr) == 0;
}

void XfsDisk::CutPower() const {
  const int directory = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::uint32_t how = WithoutLogFlush;
  ioctl(directory, GoingDown, &how);
  close(directory);
}

bool XfsDisk::MountAgain() { return umount(Directory.c_str()) == 0 && Mount(); }

} // namespace korvane::testing
