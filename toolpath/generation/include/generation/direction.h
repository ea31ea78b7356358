// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "runtime/trigonometry.h"

namespace korvane {

// A deviation's direction is drawn in hundredths of a degree below this.
inline constexpr std::uint32_t DirectionHundredths = 36000;

// The sine and cosine of a direction given in hundredths of a degree (below
// DirectionHundredths): SinCos(DegToRad(hundredths / 100 stored as a
// double)), computed for each draw. One FSINCOS costs less than a table's
// first touch of a page, and a long run is bound by its writes, not by this.
SineCosine Direction(std::uint32_t hundredths);

} // namespace korvane
