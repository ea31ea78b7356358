// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace korvane::testing {

// A FAT file system, as on a USB stick, made in an image file beside the
// directory and mounted there through FUSE (fusefat) for the object's
// lifetime; Mounted() says whether it could be (the tools installed and
// FUSE usable), and Why() says why not.
class FatDisk {
public:
  FatDisk(const std::string &directory, std::size_t kilobytes);
  ~FatDisk();
  FatDisk(const FatDisk &) = delete;
  FatDisk &operator=(const FatDisk &) = delete;

  bool Mounted() const { return Why().empty(); }
  const std::string &Why() const { return Failure; }
  // The error text a run gets when the disk is full: fusefat (bookworm)
  // says ENOSPC, fusefatfs (trixie on) says EIO.
  static std::string FullDiskError();

private:
  std::string Directory;
  std::string Failure;
};

} // namespace korvane::testing
