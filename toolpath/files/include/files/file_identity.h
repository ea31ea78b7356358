// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

namespace korvane {

// Looks at an open file; throws InOutError when that fails.
struct stat StatusOf(int descriptor);

// Whether two looks saw the same file (device and inode).
inline bool SameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether its mode lets nobody write it (a read-only file).
inline bool MarkedReadOnly(const struct stat &status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Whether the name (relative to the directory descriptor, AT_FDCWD for the
// current one) still leads to the open file, not following a link; a name
// that is gone does not. Any other failure to tell throws InOutError.
bool StillNamed(int file, int directory, const char *name);

} // namespace korvane
