// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/trigonometry.h"

#include <cmath>

#include "runtime/angle_reduction.h"
#include "runtime/floating_point_error.h"

namespace korvane {
namespace {

// One x87 FSINCOS. The instruction reduces its argument with a 66-bit pi and
// leaves |x| >= 2^63 untouched.
SineCosine InstructionSinCos(Extended radians) {
  Extended sine;
  Extended cosine;
  __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(radians));
  return {sine, cosine};
}

// Sine and cosine of high + low to first order in low; with |low| below
// 2^-62 |high|, the terms dropped stay under 2^-124 of the result.
SineCosine SinCosOfSum(Extended high, Extended low) {
  const SineCosine ofHigh = InstructionSinCos(high);
  return {ofHigh.Sine + low * ofHigh.Cosine, ofHigh.Cosine - low * ofHigh.Sine};
}

// Sine and cosine of the angle turned on by quadrant quarter turns.
SineCosine TurnedByQuarters(SineCosine angle, unsigned quadrant) {
  switch (quadrant) {
  case 1:
    return {angle.Cosine, -angle.Sine};
  case 2:
    return {-angle.Sine, -angle.Cosine};
  case 3:
    return {-angle.Cosine, angle.Sine};
  default:
    return angle;
  }
}

} // namespace

SineCosine SinCos(Extended radians) {
  constexpr Extended InstructionLimit = 9223372036854775808.0L; // 2^63
  if (std::fabs(radians) < InstructionLimit)
    return InstructionSinCos(radians);
  // Infinities give NaN and raise invalid operation, NaNs stay themselves.
  if (!std::isfinite(radians))
    return {radians - radians, radians - radians};
  const ReducedAngle reduced = ReduceQuarterTurns(radians);
  return TurnedByQuarters(SinCosOfSum(reduced.High, reduced.Low), reduced.Quadrant);
}

double DegToRad(double degrees) { return StoreDouble(static_cast<Extended>(degrees) * Pi / 180); }

} // namespace korvane
