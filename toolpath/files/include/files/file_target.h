// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/stat.h>

namespace korvane {

// What stands at a name: one of this process's own open descriptors (a name
// through /dev/stdout, /dev/fd or /proc/self/fd), something that is not a
// regular file (a device, a pipe, a socket, a directory; also behind another
// process's descriptor), nothing yet, or a regular file.
enum class TargetKind { OwnDescriptor, Special, New, Regular };

// How a regular file reaches its name: through a new file beside it that
// replaces the old one only once it is whole, or written where it stands
// with its old bytes kept aside.
enum class WriteMode { Replace, InPlace };

// Where a file of a given name is really written: the name after following
// its symbolic links as the kernel would for this user (a link stays a link;
// the file it leads to is the one written), its directory and last part,
// and what stands there now.
struct FileTarget {
  TargetKind Kind = TargetKind::New;
  int Descriptor = -1;
  std::string Path;
  std::string Directory;
  std::string Base;
  struct stat Status {};
  // The directory as it was looked at, so that the one opened later can be
  // checked to be the same.
  struct stat DirectoryStatus {};
  WriteMode Mode = WriteMode::Replace;
  // Something not a regular file behind another process's descriptor
  // (/proc/<process>/fd/<number>), which only the kernel can follow: opened
  // through that name as it stands.
  bool ThroughProcess = false;
};

// Looks at the name without changing anything. A regular file is written in
// place where a replacement could not take its name as it is: a directory
// this user may not write, a file of more than one hard link, an owner or
// group this user may not give the new file (in a sticky directory, also
// the files the rename would be refused for). Only "does not exist" counts
// as absent; every other failure, an empty name, and a link anywhere on the
// way that a sticky world-writable directory protects from this user throw
// InOutError.
FileTarget LocateTarget(const char *name);

} // namespace korvane
