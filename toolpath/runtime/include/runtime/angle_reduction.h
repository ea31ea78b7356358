// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/extended.h"

namespace korvane {

// An angle as whole quarter turns and what is left: Quadrant * pi/2 +
// (High + Low), up to whole turns.
struct ReducedAngle {
  unsigned Quadrant; // 0 to 3
  Extended High;
  Extended Low; // below 2 ulp of High, with the same sign
};

// Reduces a huge angle exactly, in integers: for every finite x with
// |x| >= 2^63, x = (4 n + Quadrant) * pi/2 + r for some whole n, where
// r = High + Low, |r| <= pi/4 (exceeding it by less than 2^-189), and r carries
// a relative error below 2^-112.
//
// x is m * 2^e with a 64-bit m and e from 0 to 16320. m times the 256 bits of
// 2/pi from weight 2^(1-e) down to 2^(-254-e) gives x * 2/pi mod 4 to within
// m * 2^-254 < 2^-190: the higher bits make multiples of 4, the lower ones
// less than a unit of the last. No such x comes nearer than 2^-77 quarter
// turns to a multiple of pi/2 (two_over_pi.py), so at least 113 bits of the
// remainder are right; rounding it and pi/2 to 128 bits adds below 2^-125.
// The multiplication follows Payne and Hanek, "Radian reduction for
// trigonometric functions", SIGNUM Newsletter 18(1), 1983.
ReducedAngle ReduceQuarterTurns(Extended radians);

} // namespace korvane
