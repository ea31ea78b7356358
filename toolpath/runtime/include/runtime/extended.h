// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <limits>

// Korvane's intermediate results carry a 64-bit mantissa (the x87 extended
// type); named quantities are stored as double.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended type with a 64-bit mantissa");

namespace korvane {

using Extended = long double;

// Pi to extended precision.
inline constexpr Extended Pi = 3.14159265358979323846264338327950288L;

} // namespace korvane
