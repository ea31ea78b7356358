// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/xfs_disk.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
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

// Moves the process to a mount namespace of its own, which takes the
// machine's later mounts and unmounts (slave) and gives none back. No other
// namespace then copies the disk's mount: one made by another program while
// the disk is mounted (a chroot build's `unshare --mount`) would hold the
// stopped file system past its unmounting here, and mounting the device
// again would give that stopped file system back, every read failing, in
// place of a new one that replays the log. In a chroot whose root is no
// mount point of its own (EINVAL) the propagation stays as whoever made the
// chroot set it.
bool MountNamespaceOfItsOwn() {
  return unshare(CLONE_NEWNS) == 0 &&
         (mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) == 0 || errno == EINVAL);
}

// Whether the loop device is backed by that very file (its device and
// inode), and not by another that someone attached to a number they took.
bool BackedBy(const std::string &device, const std::string &image) {
  struct stat file {};
  loop_info64 loop{};
  const int descriptor = open(device.c_str(), O_RDONLY | O_CLOEXEC);
  const bool asked = descriptor != -1 && ioctl(descriptor, LOOP_GET_STATUS64, &loop) == 0;
  if (descriptor != -1)
    close(descriptor);
  return asked && stat(image.c_str(), &file) == 0 && loop.lo_device == file.st_dev &&
         loop.lo_inode == file.st_ino;
}

// Whether no file system is left on the device, in any namespace: only
// then does the kernel let a block device be opened exclusively.
bool Released(const std::string &device) {
  const int descriptor = open(device.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
  if (descriptor == -1)
    return false;
  close(descriptor);
  return true;
}

} // namespace

XfsDisk::XfsDisk(const std::string &directory)
    : Directory(fs::absolute(directory).string()), Image(Directory + ".img") {
  if (geteuid() != 0) {
    Failure = "only the superuser mounts file systems";
    return;
  }
  if (!fs::exists(MakeXfs) || !fs::exists(LoopSetup)) {
    Failure = "xfsprogs or losetup is not installed";
    return;
  }
  if (!MountNamespaceOfItsOwn()) {
    Failure = "no mount namespace of its own";
    return;
  }
  std::ofstream{Image}.close();
  fs::resize_file(Image, ImageBytes);
  if (Run({MakeXfs, "-q", Image}).Status != ExitStatus::Exited(0)) {
    Failure = "mkfs.xfs failed";
    return;
  }
  const ProgramResult loop = Run({LoopSetup, "--find", "--show", Image});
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

// The device is checked to be the image's on both sides of the mount, so
// what is mounted is the image; and to hold no file system, so the mount
// makes a new one, which replays the log, and does not share an old one.
bool XfsDisk::Mount() {
  return BackedBy(Device, Image) && Released(Device) &&
         mount(Device.c_str(), Directory.c_str(), "xfs", 0, nullptr) == 0 &&
         BackedBy(Device, Image);
}

void XfsDisk::CutPower() const {
  const int directory = open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::uint32_t how = WithoutLogFlush;
  ioctl(directory, GoingDown, &how);
  close(directory);
}

bool XfsDisk::MountAgain() { return umount(Directory.c_str()) == 0 && Mount(); }

} // namespace korvane::testing
