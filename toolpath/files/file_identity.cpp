// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_identity.h"

#include <cerrno>
#include <fcntl.h>

#include "files/call_check.h"
#include "files/system_calls.h"

namespace korvane {

struct stat StatusOf(int descriptor) {
  struct stat status {};
  Check("fstat", Calls().FileStatus(descriptor, &status));
  return status;
}

bool StillNamed(int file, int directory, const char *name) {
  const struct stat opened = StatusOf(file);
  struct stat named {};
  if (Calls().StatusAt(directory, name, &named, AT_SYMLINK_NOFOLLOW) == -1) {
    if (errno != ENOENT)
      ThrowLastError("fstatat", name);
    return false;
  }
  return SameFile(opened, named);
}

} // namespace korvane
