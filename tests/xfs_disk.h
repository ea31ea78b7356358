// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane::testing {

// An xfs file system in an image file, on a loop device, mounted on a new
// directory for the object's lifetime, where the machine allows (root, loop
// devices, xfsprogs); Why() says why not. The process moves to a mount
// namespace of its own, the only one where the disk is mounted. Its power
// can be cut: the file system stops at once, its log not written out, as if
// the machine lost power; mounting it again replays what the log holds.
class XfsDisk {
public:
  explicit XfsDisk(const std::string &directory);
  ~XfsDisk();
  XfsDisk(const XfsDisk &) = delete;
  XfsDisk &operator=(const XfsDisk &) = delete;

  bool Mounted() const { return Failure.empty(); }
  const std::string &Why() const { return Failure; }

  // Safe to call from a system call that the file layer is about to make.
  void CutPower() const;
  // Unmounts what was cut and mounts it again, as a new file system that
  // replays the log; false when that fails.
  bool MountAgain();

private:
  bool Mount();

  std::string Directory;
  std::string Image;
  std::string Device;
  std::string Failure;
};

} // namespace korvane::testing
