// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/direction_table.h"

#include <array>

#include "runtime/floating_point_error.h"

namespace korvane {
namespace {

using DirectionArray = std::array<SineCosine, DirectionHundredths>;

DirectionArray MakeDirections() {
  DirectionArray directions;
  for (std::uint32_t hundredths = 0; hundredths < DirectionHundredths; ++hundredths) {
    const double degrees = StoreDouble(static_cast<Extended>(hundredths) / 100);
    directions[hundredths] = SinCos(DegToRad(degrees));
  }
  return directions;
}

} // namespace

std::span<const SineCosine, DirectionHundredths> DirectionTable() {
  alignas(64) static const DirectionArray directions = MakeDirections();
  return directions;
}

} // namespace korvane
