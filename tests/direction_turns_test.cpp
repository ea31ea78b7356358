// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/direction_turns.h"

#include <gtest/gtest.h>

#include "runtime/floating_point_error.h"
#include "generation/toolpath_generator.h"

namespace korvane {
namespace {

TEST(DirectionTurns, HoldEveryHundredthOfADegreeBitForBit) {
  const auto turns = DirectionTurns();
  for (std::uint32_t hundredths = 0; hundredths < DirectionHundredths; ++hundredths) {
    const double degrees = StoreDouble(static_cast<Extended>(hundredths) / 100);
    const SineCosine expected = SinCos(DegToRad(degrees));
    ASSERT_EQ(turns[hundredths].Sine, expected.Sine) << hundredths;
    ASSERT_EQ(turns[hundredths].Cosine, expected.Cosine) << hundredths;
  }
  EXPECT_EQ(turns[9000].Sine, SinCos(DegToRad(90)).Sine);
}

} // namespace
} // namespace korvane
