// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/extended.h"

namespace korvane {

struct SineCosine {
  Extended Sine;
  Extended Cosine;
};

// Sine and cosine of an angle in radians, in extended precision, both from
// one x87 FSINCOS. Beyond the instruction's range (|x| >= 2^63) the angle is
// first reduced exactly to a quarter turn and a remainder (angle_reduction.h),
// the same on every platform; an infinity or a NaN gives NaN.
SineCosine SinCos(Extended radians);

// Degrees to radians: the product with pi in extended precision, then the
// division by 180, rounded to a double.
double DegToRad(double degrees);

} // namespace korvane
