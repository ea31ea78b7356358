// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane {

// How a file reaches its name: through a new file beside it that replaces
// the old one only once it is whole, or written where it stands.
enum class WriteMode { Replace, InPlace };

// Where a file of a given name is really written: the name after following
// every symbolic link (a link stays a link; the file it points to is the one
// written), its directory, and whether something is already there.
struct FileTarget {
  std::string Path;
  std::string Directory;
  std::string Base;
  bool Exists = false;
  bool Regular = false;
  WriteMode Mode = WriteMode::Replace;
};

// A new or regular file is replaced; a device, a pipe or a directory in the
// name's place, or a regular file in a directory that Korvane may not write,
// is written in place (and the open then reports what stands in the way).
FileTarget LocateTarget(const char *name);

} // namespace korvane
