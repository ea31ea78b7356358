// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/free_space.h"

#include <string>
#include <sys/statvfs.h>
#include <unistd.h>

#include "files/file_target.h"
#include "files/system_calls.h"
#include "runtime/extended.h"

namespace korvane {
namespace {

// A file written in place frees its blocks when it is truncated; one that is
// replaced keeps them until the new file has its name.
Extended BlocksFreedInPlace(const FileTarget &target) {
  if (target.Kind != TargetKind::Regular || target.Way != WriteWay::InPlace)
    return 0;
  return static_cast<Extended>(target.Status.st_blocks) * 512;
}

} // namespace

std::uint64_t SpaceForFile(const char *name) {
  const FileTarget target = LocateTarget(name);
  if (target.Kind == TargetKind::OwnDescriptor || target.Kind == TargetKind::Special)
    return UnknownSpace;
  struct statvfs system {};
  // Asked through the walk's own descriptor of the directory. A file system
  // without blocks of its own (/proc, /sys) has no space to tell of.
  const std::string directory = "/proc/self/fd/" + std::to_string(target.Directory.Get());
  if (Calls().FileSystemStatus(directory.c_str(), &system) != 0 || system.f_blocks == 0)
    return UnknownSpace;
  const Extended blocks = ::geteuid() == 0 ? system.f_bfree : system.f_bavail;
  const Extended space = blocks * system.f_frsize + BlocksFreedInPlace(target);
  return space >= static_cast<Extended>(UnknownSpace) ? UnknownSpace
                                                      : static_cast<std::uint64_t>(space);
}

} // namespace korvane
