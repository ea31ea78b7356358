// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/direction_turns.h"

#include <array>

#include "runtime/floating_point_error.h"

namespace korvane {
namespace {

using TurnTable = std::array<SineCosine, DirectionHundredths>;

TurnTable MakeTurns() {
  TurnTable turns;
  for (std::uint32_t hundredths = 0; hundredths < DirectionHundredths; ++hundredths) {
    const double degrees = StoreDouble(static_cast<Extended>(hundredths) / 100);
    turns[hundredths] = SinCos(DegToRad(degrees));
  }
  return turns;
}

} // namespace

std::span<const SineCosine, DirectionHundredths> DirectionTurns() {
  alignas(64) static const TurnTable turns = MakeTurns();
  return turns;
}

} // namespace korvane
