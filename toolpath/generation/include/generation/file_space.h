// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "files/free_space.h"
#include "generation/toolpath_generator.h"

namespace korvane {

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
