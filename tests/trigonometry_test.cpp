// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/trigonometry.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "runtime/angle_reduction.h"

namespace korvane {
namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// The distance from value to expected in units of the last place of expected.
long double UlpsApart(long double value, long double expected) {
  int exponent;
  std::frexp(expected, &exponent);
  const long double ulp = std::ldexp(1.0L, exponent - std::numeric_limits<long double>::digits);
  return std::fabs(value - expected) / ulp;
}

// Angles from 2^63 to the largest long double, the exponents spread evenly,
// with random 64-bit mantissas.
std::vector<long double> HugeAngles() {
  constexpr int LargestShift = std::numeric_limits<long double>::max_exponent - 64;
  std::mt19937_64 random(20240611);
  std::vector<long double> angles;
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t mantissa = random() | std::uint64_t{1} << 63;
    const int shift = static_cast<int>(random() % (LargestShift + 1));
    angles.push_back(std::ldexp(static_cast<long double>(mantissa), shift));
  }
  return angles;
}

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

TEST(SinCos, ExactAtZero) {
  EXPECT_EQ(SinCos(0).Sine, 0);
  EXPECT_EQ(SinCos(0).Cosine, 1);
}

// Beyond the instruction's range, within an ulp of the exact values rounded.
// These were computed to 30 digits in integers with 320 bits after the point:
// the nearest multiple of pi/2 taken off with pi from Stormer's formula
// (pi/4 = 44 atan(1/57) + 7 atan(1/239) - 12 atan(1/682) + 24 atan(1/12943)),
// then the series of sine and cosine.
TEST(SinCos, HugeAnglesAreWithinAnUlpOfTheExactValues) {
  const struct {
    const char *Name;
    long double Radians;
    long double Sine;
    long double Cosine;
  } rows[] = {
      {"2^63", 0x1p63L, 0.999930376673442229617856505394L, 0.0118000765128002366844203850609L},
      {"-2^63", -0x1p63L, -0.999930376673442229617856505394L, 0.0118000765128002366844203850609L},
      {"2^63 + 1", 0x8000000000000001p0L, 0.550194110228292887923957042262L,
       -0.835036790249445892859616711479L},
      {"1e19", 1e19L, -0.927063166048650385234122289665L, -0.374905169550717830153220546010L},
      {"-3e30", -3e30L, -0.0855075676430688175511124223060L, 0.996337521061896981182698135517L},
      {"1e300", 1e300L, 0.708025844329195920836761436856L, -0.706186521934488087343960828165L},
      {"1e4000", 1e4000L, 0.565887940966850959952218816146L, 0.824482163705375619835499853976L},
      {"largest", std::numeric_limits<long double>::max(), 0.992151099123526495942615220976L,
       -0.125044778011631903470756846687L},
      {"lowest", std::numeric_limits<long double>::lowest(), -0.992151099123526495942615220976L,
       -0.125044778011631903470756846687L},
      // The nearest of all to a multiple of pi/2, 2^-76.2 quarter turns from
      // 3 mod 4 (two_over_pi.h), and its negative.
      {"nearest", 0xf28ab66522546ee1p10531L, -1.0L, -1.82340278063377707018927445970e-23L},
      {"-nearest", -0xf28ab66522546ee1p10531L, 1.0L, -1.82340278063377707018927445970e-23L},
      // Near multiples of pi/2 at the other quarter turns.
      {"near 2 mod 4", 0xf28ab66522546ee1p10532L, 3.64680556126755414037854891940e-23L, -1.0L},
      {"near 1 mod 4", 0xea338cba57f34d10p1443L, 1.0L, -4.47224899225878840414285463442e-23L},
      {"near 0 mod 4", 0x907d1087672f7a65p12589L, -2.03475583675292853257661287568e-22L, 1.0L},
      // Here glibc's cosl is 1.4 ulp off.
      {"glibc's cosl off", 0x985d0601db0f19e7p4515L, 0.992177444389461654032228117038L,
       -0.124835567226639087278457951730L},
      // Here the remainder's Low moves a result by two ulps, and in the last
      // row its term in the cosine alone does.
      {"Low counts", 0xc49411e3ecb53f2dp5993L, 0.0125888269198951618638393469791L,
       -0.999920757578709795478821350907L},
      {"Low counts too", 0xd8ebd744fdb8a24ep8537L, 0.980179030792297667693831153539L,
       -0.198113774369860463242359234895L},
      {"Low in the cosine", 0xc814425c8e37e23dp7445L, 0.649115551456978099157342328538L,
       -0.760689819083115649353367382950L},
  };
  for (const auto &row : rows) {
    const SineCosine turn = SinCos(row.Radians);
    EXPECT_LE(UlpsApart(turn.Sine, row.Sine), 1) << row.Name;
    EXPECT_LE(UlpsApart(turn.Cosine, row.Cosine), 1) << row.Name;
  }
}

// The remainder against the exact one, given as the nearest long double and
// the nearest to what is left, from the same integer arithmetic as above: to
// 2^-112 of itself, even at the nearest approach to a multiple of pi/2.
TEST(ReduceQuarterTurns, LeavesTheExactRemainder) {
  const struct {
    const char *Name;
    long double Radians;
    unsigned Quadrant;
    long double High;
    long double Low;
  } rows[] = {
      {"2^63", 0x1p63L, 1, -0xc15641bbff90aee8p-70L, -0xd55517d7abd7f38ep-135L},
      {"-2^63", -0x1p63L, 3, 0xc15641bbff90aee8p-70L, 0xd55517d7abd7f38ep-135L},
      {"1e19", 1e19L, 3, -0xc4c23f08fa4a0abdp-65L, -0xe5451fbcd92b1cfep-131L},
      {"largest", std::numeric_limits<long double>::max(), 1, 0x8061c52487f652abp-66L,
       0xba840ab26661f139p-132L},
      {"nearest", 0xf28ab66522546ee1p10531L, 3, -0xb05944258a463fafp-139L,
       0x84aaca6930a7bfc2p-204L},
      {"-nearest", -0xf28ab66522546ee1p10531L, 1, 0xb05944258a463fafp-139L,
       -0x84aaca6930a7bfc2p-204L},
      {"near 0 mod 4", 0x907d1087672f7a65p12589L, 0, -0xf5fca49c71c3773bp-136L,
       -0x9a367ce252d5bc39p-201L},
      {"Low counts too", 0xd8ebd744fdb8a24ep8537L, 1, 0xcc3835ef37831ebep-66L,
       -0x9a2587d655241381p-133L},
  };
  for (const auto &row : rows) {
    const ReducedAngle reduced = ReduceQuarterTurns(row.Radians);
    EXPECT_EQ(reduced.Quadrant, row.Quadrant) << row.Name;
    // High and row.High lie within a factor of two: their difference is exact.
    const long double error = (reduced.High - row.High) + (reduced.Low - row.Low);
    EXPECT_LE(std::fabs(error), std::ldexp(std::fabs(row.High), -112)) << row.Name;
  }
}

TEST(SinCos, HugeAnglesHaveAnOddSineAndAnEvenCosine) {
  for (const long double angle : HugeAngles()) {
    const SineCosine forward = SinCos(angle);
    const SineCosine backward = SinCos(-angle);
    ASSERT_EQ(backward.Sine, -forward.Sine) << static_cast<double>(std::log2(angle));
    ASSERT_EQ(backward.Cosine, forward.Cosine) << static_cast<double>(std::log2(angle));
  }
}

// glibc's sinl and cosl reduce huge angles exactly too, but stay only within
// about an ulp and a half of the exact values (1.4 at "glibc's cosl off"),
// and SinCos within about one: the two may lie two ulps apart, never more.
TEST(SinCos, HugeAnglesAreWithinTwoUlpsOfGlibc) {
#ifdef __GLIBC__
  long double farthest = 0;
  long double farthestAngle = 0;
  for (const long double angle : HugeAngles()) {
    const SineCosine turn = SinCos(angle);
    const long double apart =
        std::max(UlpsApart(turn.Sine, std::sin(angle)), UlpsApart(turn.Cosine, std::cos(angle)));
    if (apart > farthest) {
      farthest = apart;
      farthestAngle = angle;
    }
  }
  EXPECT_LE(farthest, 2) << "at 2^" << static_cast<double>(std::log2(farthestAngle));
#else
  GTEST_SKIP() << "the C library is not glibc; the exact values above stand in for it";
#endif
}

TEST(SinCos, InfinityGivesNaNAndRaisesInvalidOperation) {
  for (const long double infinity : {Infinity, -Infinity}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const SineCosine turn = SinCos(infinity);
    EXPECT_TRUE(std::fetestexcept(FE_INVALID)) << static_cast<double>(infinity);
    EXPECT_TRUE(std::isnan(turn.Sine)) << static_cast<double>(infinity);
    EXPECT_TRUE(std::isnan(turn.Cosine)) << static_cast<double>(infinity);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(SinCos, NaNStaysNaNWithItsSign) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  for (const long double angle : {nan, -nan}) {
    const SineCosine turn = SinCos(angle);
    EXPECT_TRUE(std::isnan(turn.Sine));
    EXPECT_TRUE(std::isnan(turn.Cosine));
    EXPECT_EQ(std::signbit(turn.Sine), std::signbit(angle));
    EXPECT_EQ(std::signbit(turn.Cosine), std::signbit(angle));
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Degrees to radians in extended precision, rounded once: the rows where
// double arithmetic would round differently show it.
TEST(DegToRad, RoundsOnceFromExtendedPrecision) {
  const struct {
    double Degrees;
    double Radians;
  } rows[] = {
      {0, 0},
      {180, std::numbers::pi},
      {90, std::numbers::pi / 2},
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
