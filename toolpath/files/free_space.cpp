// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/free_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "runtime/extended.h"
#include "files/file_target.h"

namespace korvane {
namespace {

// A file written in place frees its blocks when it is truncated; one that is
// replaced keeps them until the new file has its name.
Extended BlocksFreedInPlace(const FileTarget &target) {
  struct stat status {};
  if (!target.Exists || target.Mode != WriteMode::InPlace || ::stat(target.Path.c_str(), &status))
    return 0;
  return static_cast<Extended>(status.st_blocks) * 512;
}

} // namespace

std::uint64_t SpaceForFile(const char *name) {
  const FileTarget target = LocateTarget(name);
  if (target.Exists && !target.Regular)
    return UnknownSpace;
  struct statvfs system {};
  if (::statvfs(target.Directory.c_str(), &system) != 0)
    return UnknownSpace;
  const Extended blocks = ::geteuid() == 0 ? system.f_bfree : system.f_bavail;
  const Extended space = blocks * system.f_frsize + BlocksFreedInPlace(target);
  return space >= static_cast<Extended>(UnknownSpace) ? UnknownSpace
                                                      : static_cast<std::uint64_t>(space);
}

} // namespace korvane
