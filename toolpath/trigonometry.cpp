// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolpath/trigonometry.h"

#include <cmath>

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

} // namespace korvane
