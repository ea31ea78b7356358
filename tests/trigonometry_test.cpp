// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/trigonometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(SinCos, AgreesWithTheLibraryAcrossTheRunsAngles) {
  for (long double degrees = -720.25L; degrees < 1.1e6L; degrees = degrees * -1.37L + 0.77L) {
    const long double radians = degrees * 3.14159265358979323846264338327950288L / 180;
    const SineCosine turn = SinCos(radians);
    EXPECT_NEAR(static_cast<double>(turn.Sine), static_cast<double>(std::sin(radians)), 1e-15)
        << static_cast<double>(degrees);
    EXPECT_NEAR(static_cast<double>(turn.Cosine), static_cast<double>(std::cos(radians)), 1e-15)
        << static_cast<double>(degrees);
  }
}

TEST(SinCos, ExactAtZeroAndFallsBackBeyondTheInstructionRange) {
  EXPECT_EQ(SinCos(0).Sine, 0);
  EXPECT_EQ(SinCos(0).Cosine, 1);
  for (const long double huge : {1e19L, -3e30L, 1e4000L}) {
    EXPECT_EQ(SinCos(huge).Sine, std::sin(huge));
    EXPECT_EQ(SinCos(huge).Cosine, std::cos(huge));
  }
}

// Degrees to radians in extended precision, rounded once: the rows where
// double arithmetic would round differently show it.
TEST(DegToRad, RoundsOnceFromExtendedPrecision) {
  const struct {
    double Degrees;
    double Radians;
  } rows[] = {
      {0, 0},
      {180, M_PI},
      {90, M_PI / 2},
      {-45.5, -0x1.969786ecd778dp-1},
      {1.5, 0x1.acee9f37bebd6p-6},         // in doubles: ...bd5
      {7.3, 0x1.04ef0741e95dep-3},         // in doubles: ...5dd
      {359.99, 0x1.921cd938f5a59p+2},      // in doubles, times pi first: ...a5a
      {1000000.25, 0x1.10b530022ac02p+14}, // in doubles, times pi first: ...c01
  };
  for (const auto &row : rows)
    EXPECT_EQ(DegToRad(row.Degrees), row.Radians) << row.Degrees;
}

} // namespace
} // namespace korvane
