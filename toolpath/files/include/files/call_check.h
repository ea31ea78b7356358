// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <string>
#include <sys/statvfs.h>

#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {

// Throws the InOutError of the failure that errno holds.
[[noreturn]] inline void ThrowLastError() { throw InOutError(InOutNumberFor(errno)); }

// Checks the result of a call that returns -1 on failure.
inline void Check(long result) {
  if (result == -1)
    ThrowLastError();
}

// What a failed write to the file means, as an errno: some file systems
// (FAT through FUSE) refuse a write with EPERM or EACCES when they are
// full, and a file already open for writing cannot be refused for its
// rights, so with less than a block left that is ENOSPC; every other error
// is itself.
inline int WriteError(int file, int error) {
  if (error != EPERM && error != EACCES)
    return error;
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  struct statvfs system {};
  if (Calls().FileSystemStatus(path.c_str(), &system) != 0 || system.f_blocks == 0)
    return error;
  return system.f_bfree * system.f_frsize < system.f_bsize ? ENOSPC : error;
}

} // namespace korvane
