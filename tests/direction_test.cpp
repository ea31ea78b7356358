// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/direction.h"

#include <cmath>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// Every direction is the sine and cosine of its own hundredths of a degree, to
// the precision of the double the angle is converted to on its way.
TEST(Direction, IsTheSineAndCosineOfItsHundredthsOfADegree) {
  for (std::uint32_t hundredths = 0; hundredths < DirectionHundredths; ++hundredths) {
    const long double radians = hundredths / 100.0L * Pi / 180;
    const SineCosine direction = Direction(hundredths);
    ASSERT_NEAR(static_cast<double>(direction.Sine), static_cast<double>(std::sin(radians)), 1e-15)
        << hundredths;
    ASSERT_NEAR(static_cast<double>(direction.Cosine), static_cast<double>(std::cos(radians)),
                1e-15)
        << hundredths;
  }
}

// A few directions bit for bit as the released program has them, so a
// change in the angle's conversion or in the sine itself moves a written
// point.
TEST(Direction, KeepsThePinnedBits) {
  const struct {
    std::uint32_t Hundredths;
    Extended Sine;
    Extended Cosine;
  } rows[] = {
      {0, 0, 1},
      {1, 0xb.702d33b656d3841p-16L, 0xf.fffffbe957af431p-4L},
      {4500, 0xb.504f333f9de62f5p-4L, 0xb.504f333f9de6614p-4L},
      {9000, 1, 0x8.d3p-57L},
      {12345, 0xd.5991612a3dcea2fp-4L, -0x8.d1c09ac010a788bp-4L},
      {18000, 0x8.d3p-56L, -1},
      {27000, -1, -0xd.3c8p-56L},
      {35999, -0xb.702d33b667b1041p-16L, 0xf.fffffbe957af43p-4L},
  };
  for (const auto &row : rows) {
    const SineCosine direction = Direction(row.Hundredths);
    EXPECT_EQ(direction.Sine, row.Sine) << row.Hundredths;
    EXPECT_EQ(direction.Cosine, row.Cosine) << row.Hundredths;
  }
}

} // namespace
} // namespace korvane
