// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/trigonometry.h"

#include <cmath>

#include "runtime/floating_point_error.h"

namespace korvane {

SineCosine SinCos(Extended radians) {
  constexpr Extended InstructionLimit = 9223372036854775808.0L; // 2^63
  if (!(std::fabs(radians) < InstructionLimit))
    return {std::sin(radians), std::cos(radians)};
  Extended sine;
  Extended cosine;
  __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(radians));
  return {sine, cosine};
}

double DegToRad(double degrees) { return StoreDouble(static_cast<Extended>(degrees) * Pi / 180); }

} // namespace korvane
