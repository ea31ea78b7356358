// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/floating_point_error.h"

#include <cfenv>
#include <cfloat>
#include <gtest/gtest.h>

#include "tests/error_text.h"

namespace korvane {
namespace {

TEST(RoundHalfEven, RoundsHalvesToEven) {
  // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The last two rows need a long
  // double with 64 bits of precision: a double could not hold them.
  const struct {
    long double Value;
    std::int64_t Rounded;
  } rows[] = {{0.5L, 0},
              {1.5L, 2},
              {2.5L, 2},
              {-0.5L, 0},
              {-1.5L, -2},
              {2.4999L, 2},
              {20000.0L, 20000},
              {9223372036854775807.0L, 9223372036854775807LL},
              {9223372036854775806.5L, 9223372036854775806LL}};
  for (const auto &row : rows)
    EXPECT_EQ(RoundHalfEven(row.Value), row.Rounded) << static_cast<double>(row.Value);
}

TEST(RoundHalfEven, BeyondSixtyFourBitsIsInvalidOperation) {
  // The first two values lie one step outside the range of std::int64_t on either side.
  for (const long double value : {9223372036854775808.0L, -9223372036854775809.0L, 1e300L}) {
    try {
      RoundHalfEven(value);
      ADD_FAILURE() << "no error";
    } catch (const FloatingPointError &error) {
      EXPECT_STREQ(error.what(), "Invalid floating point operation");
      EXPECT_EQ(error.Fault(), FloatingPointFault::InvalidOperation);
    }
  }
  // The range reaches one further below zero, so this value still fits.
  EXPECT_EQ(RoundHalfEven(-9223372036854775808.0L), INT64_MIN);
}

TEST(StoreDouble, OverflowOnlyBeyondTheDoubleRange) {
  EXPECT_EQ(StoreDouble(static_cast<long double>(DBL_MAX)), DBL_MAX);
  // Too small for a double but not zero as a long double: underflow gives 0 without an error.
  EXPECT_EQ(StoreDouble(1e-400L), 0.0);
  // The doubling is done in long double, where it fits; only the store overflows.
  EXPECT_THROW(StoreDouble(static_cast<long double>(DBL_MAX) * 2), FloatingPointError);
  EXPECT_THROW(StoreDouble(-1e400L), FloatingPointError);
}

TEST(Divide, ZeroDivisorIsDivisionByZero) {
  EXPECT_EQ(Divide(110, 32), 3.4375L);
  EXPECT_EQ(testing::ErrorTextOf<FloatingPointError>([] { Divide(110, 0); }),
            "Floating point division by zero");
}

TEST(FloatingPointError, ResetsTheFloatingPointState) {
  // The flags are sticky, and constructing the error, without throwing it, must clear them.
  std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  const FloatingPointError error(FloatingPointFault::Overflow);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

} // namespace
} // namespace korvane
