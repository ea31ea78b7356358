// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "files/file_identity.h"
#include "files/write_way.h"

namespace korvane {

// What stands at a name: this process's own standard output ("/dev/stdout",
// the name the command line gives it), a device or a pipe, a directory,
// nothing yet, or a regular file.
enum class TargetKind { OwnDescriptor, Special, Directory, New, Regular };

// Where a file of a given name is really written: the full path after the
// links the system follows on opening it (a link stays a link; the file it
// leads to is the one written), its directory (ending in a separator) and
// last part, and what stands there now.
struct FileTarget {
  TargetKind Kind = TargetKind::New;
  // For OwnDescriptor: which standard handle (STD_OUTPUT_HANDLE).
  std::uint32_t StandardHandle = 0;
  std::wstring Path;
  std::wstring Directory;
  std::wstring Base;
  FileStatus Status{};
  WriteWay Way = WriteWay::Replace;
};

// The name, UTF-8 as the core takes it, in the system's UTF-16. Bytes that
// are no UTF-8 throw InOutError (Invalid filename).
std::wstring WideName(const char *name);

// Looks at the name without changing anything. A device's or a pipe's name
// (one the system places in its device namespace, \\.\: NUL, CON, COM1,
// \\.\pipe\...) is taken as such without opening it. A regular file of
// more than one hard link is written in place, since a replacement would
// part it from its other names. Only "file not found" counts as absent;
// every other failure, an empty name and a name that ends in a separator
// throw InOutError.
FileTarget LocateTarget(const char *name);

} // namespace korvane
