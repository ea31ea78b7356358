// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/quick_thousandths.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "tests/number_reference.h"

namespace korvane {
namespace {

// The whole thousandths of a magnitude as the exact reference writes them.
std::uint64_t ReferenceThousandths(long double magnitude) {
  std::string text = reference::Fixed(magnitude, '.');
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return std::stoull(text);
}

// Coordinates as runs make them, in both types, and values at and just below
// thousandths' halves, small and large: the larger the value, the coarser
// its 18-digit expansion, and the farther below a half it rounds up to one.
std::vector<long double> Magnitudes() {
  std::mt19937_64 engine(20261215);
  std::uniform_real_distribution<double> coordinate(0.0, 500.0);
  std::vector<long double> values;
  for (int i = 0; i < 20000; ++i) {
    values.push_back(coordinate(engine));
    values.push_back(static_cast<long double>(coordinate(engine)) * coordinate(engine) / 7);
  }
  for (int thousandths = 0; thousandths < 20000; thousandths += 3) {
    const double half = thousandths / 1000.0 + 0.0005;
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(std::nextafter(half, 1.0e9));
    const long double extendedHalf = static_cast<long double>(thousandths) / 1000 + 0.0005L;
    values.push_back(extendedHalf);
    values.push_back(std::nextafter(extendedHalf, 0.0L));
  }
  for (long double large = 1e3L; large < 0x1p43L; large *= 10) {
    for (int step = 0; step < 50; ++step) {
      long double half = large + step + 0.0005L;
      for (int below = 0; below < 4; ++below, half = std::nextafter(half, 0.0L))
        values.push_back(half);
    }
  }
  return values;
}

TEST(QuickThousandths, DecidesAsTheExpansionDoesAndDefersOnlyJustBelowAHalf) {
  int decided = 0;
  int deferred = 0;
  for (const long double magnitude : Magnitudes()) {
    const std::optional<std::uint64_t> quick = QuickThousandths(SplitBinary(magnitude));
    if (!quick) {
      ++deferred;
      // Near enough: the product is rounded to 64 bits.
      const long double scaled = magnitude * 1000;
      const long double fraction = scaled - std::floor(scaled);
      EXPECT_TRUE(fraction > 0.49L && fraction <= 0.5L) << std::hexfloat << magnitude;
      continue;
    }
    ++decided;
    ASSERT_EQ(*quick, ReferenceThousandths(magnitude)) << std::hexfloat << magnitude;
    const auto asDouble = static_cast<double>(magnitude);
    if (static_cast<long double>(asDouble) == magnitude) {
      ASSERT_EQ(QuickThousandths(SplitBinary(asDouble)), quick) << std::hexfloat << magnitude;
    }
  }
  EXPECT_GT(decided, 40000);
  EXPECT_GT(deferred, 1000);
}

// Above 2^43 the 18-digit expansion keeps fewer decimals than the exact
// value has, so the exact thousandths and the written ones part (the first
// two rows); far below 2^-60 the product no longer fits the shift. Wherever
// it answers, the answer is the expansion's.
TEST(QuickThousandths, NeverDisagreesWithTheExpansionBeyondItsRange) {
  const struct {
    long double Magnitude;
    bool ExactDiffers;
  } rows[] = {
      {1e15L + 0.0006L, true},     {1e16L + 0.007L, true}, {0x1p43L + 0.0006L, false},
      {0x1p43L - 0x1p-20L, false}, {0x1p-61L, false},      {0x1p-100L, false},
      {0x1p-16400L, false},        {0.0L, false},
  };
  for (const auto &row : rows) {
    const std::uint64_t written = ReferenceThousandths(row.Magnitude);
    const auto exact = static_cast<std::uint64_t>(std::round(row.Magnitude * 1000));
    EXPECT_EQ(exact != written, row.ExactDiffers) << std::hexfloat << row.Magnitude;
    const std::optional<std::uint64_t> quick = QuickThousandths(SplitBinary(row.Magnitude));
    if (quick) {
      EXPECT_EQ(*quick, written) << std::hexfloat << row.Magnitude;
    }
  }
  const std::optional<std::uint64_t> subnormal = QuickThousandths(SplitBinary(0x1p-1070));
  EXPECT_TRUE(!subnormal || *subnormal == 0);
}

} // namespace
} // namespace korvane
