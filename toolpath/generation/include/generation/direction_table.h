// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "runtime/trigonometry.h"

namespace korvane {

// A deviation's direction is drawn in hundredths of a degree below this.
inline constexpr std::uint32_t DirectionHundredths = 36000;

// The sine and cosine of every direction, indexed by hundredths of a degree:
// entry k holds, bit for bit, SinCos(DegToRad(k / 100 stored as a double)).
// Computed on first use, once per process.
std::span<const SineCosine, DirectionHundredths> DirectionTable();

} // namespace korvane
