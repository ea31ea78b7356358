// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <string>
#include <sys/statvfs.h>

#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {

// Throws the InOutError of the named call's failure that errno holds, on
// the path when the caller knows it (see FailedCall).
[[noreturn]] inline void ThrowLastError(const char *call, const std::string &path = "") {
  throw CallFailure(call, errno, path);
}

// Checks the result of the named call, which returns -1 on failure.
inline void Check(const char *call, long result, const std::string &path = "") {
  if (result == -1)
    ThrowLastError(call, path);
}

// Makes a call that a signal may interrupt before it did anything (EINTR)
// until it is not interrupted, doing `between` before each new try (a
// waiter's chance to end the run, by throwing); returns its result. The one
// place where an interrupted call is made again.
template <typename Call, typename Between>
auto Uninterrupted(const Call &call, const Between &between) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR)
      return result;
    between();
  }
}

template <typename Call> auto Uninterrupted(const Call &call) {
  return Uninterrupted(call, [] {});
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
