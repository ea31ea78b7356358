// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/free_space.h"

#include "files/file_target.h"
#include "files/system_calls.h"
#include "runtime/extended.h"

namespace korvane {
namespace {

// A file written in place frees its clusters when it is cut short; one that
// is replaced keeps them until the new file has its name.
Extended BytesFreedInPlace(const FileTarget &target) {
  if (target.Kind != TargetKind::Regular || target.Way != WriteWay::InPlace)
    return 0;
  return static_cast<Extended>(target.Status.Allocated);
}

} // namespace

// The space available to this user (within a disk quota, where one holds).
std::uint64_t SpaceForFile(const char *name) {
  const FileTarget target = LocateTarget(name);
  if (target.Kind != TargetKind::New && target.Kind != TargetKind::Regular)
    return UnknownSpace;
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  if (!Calls().GetDiskFreeSpaceExW(target.Directory.c_str(), &available, &total, nullptr) ||
      total.QuadPart == 0)
    return UnknownSpace;
  const Extended space = static_cast<Extended>(available.QuadPart) + BytesFreedInPlace(target);
  return space >= static_cast<Extended>(UnknownSpace) ? UnknownSpace
                                                      : static_cast<std::uint64_t>(space);
}

} // namespace korvane
