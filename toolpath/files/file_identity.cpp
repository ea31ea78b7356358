// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_identity.h"

#include <cerrno>
#include <fcntl.h>

#include "files/call_check.h"
#include "files/system_calls.h"

namespace korvane {

bool StillNamed(int file, int directory, const char *name) {
  struct stat opened {};
  struct stat named {};
  Check("fstat", Calls().FileStatus(file, &opened));
  if (Calls().StatusAt(directory, name, &named, AT_SYMLINK_NOFOLLOW) == -1) {
    if (errno != ENOENT)
      ThrowLastError("fstatat", name);
    return false;
  }
  return SameFile(opened, named);
}

} // namespace korvane
