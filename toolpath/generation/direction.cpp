// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/direction.h"

#include <cassert>

#include "runtime/floating_point_error.h"

namespace korvane {

SineCosine Direction(std::uint32_t hundredths) {
  assert(hundredths < DirectionHundredths);
  const double degrees = StoreDouble(static_cast<Extended>(hundredths) / 100);
  return SinCos(DegToRad(degrees));
}

} // namespace korvane
