// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

#include "toolpath/toolpath_generator.h"

namespace korvane {

// Space of unknown size: a device or pipe in the file's place, or a file
// system that cannot be asked.
inline constexpr std::uint64_t UnknownSpace = std::numeric_limits<std::uint64_t>::max();

// The bytes a file of this name could take where it would really be written
// (in the directory of the file a symbolic link leads to): the free space of
// that file system (with the blocks kept for the superuser when Korvane runs
// as one), plus the blocks of an old file written in place, which truncating
// it frees. An old file that is replaced frees nothing until the new one is
// whole.
std::uint64_t SpaceForFile(const char *name);

using FreeSpaceProbe = std::uint64_t (*)(const char *name);

// A lower bound of the program file's length in bytes: the fixed lines, and
// for every enabled pass its two move lines and the fewest points that can
// reach Revolutions x 360 degrees, each at least "X0,000 Y0,000 Z0,000".
// Every angle step is at most (bound - 1) ten-thousandths of a degree, plus
// the rounding of the angle to a double.
Extended SmallestFileLength(const ToolpathNumbers &numbers, const StepBounds &bounds,
                            const PlaneFlags &enabled);

// Refuses a run whose file cannot fit, with NoRoomText.
void CheckRoomForFile(const ToolpathNumbers &numbers, const StepBounds &bounds,
                      const PlaneFlags &enabled, std::uint64_t space);

} // namespace korvane
