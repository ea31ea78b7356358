// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/free_space.h"

#include "files/file_target.h"
#include "files/system_calls.h"

namespace korvane {

// The space available to this user (within a disk quota, where one holds).
// The old file's clusters are not counted: a file replaced keeps them until
// the new one has its name, and one written in place until its program,
// written whole beside it first, is copied over it.
std::uint64_t SpaceForFile(const char *name) {
  const FileTarget target = LocateTarget(name);
  if (target.Kind != TargetKind::New && target.Kind != TargetKind::Regular)
    return UnknownSpace;
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  if (!Calls().GetDiskFreeSpaceExW(target.Directory.c_str(), &available, &total, nullptr) ||
      total.QuadPart == 0)
    return UnknownSpace;
  return available.QuadPart >= UnknownSpace ? UnknownSpace : available.QuadPart;
}

} // namespace korvane
