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

struct RangeCase {
  long double Magnitude;
  bool Decided;
};

const RangeCase RangeCases[] = {
    {0x1p43L, false},           // the first magnitude too large
    {0x1p43L - 0x1p-20L, true}, // just inside
    {1e15L, false},             // far above
    {0x1p-60L, true},           // the smallest one inside
    {0x1p-61L, false},          // below
    {0.0L, false},              // no mantissa at all
    {0x1p-16400L, false},       // subnormal
    {30.0L, true},              // a radius
};

TEST(QuickThousandths, LeavesMagnitudesOutsideItsRangeToTheExpansion) {
  for (const RangeCase &row : RangeCases) {
    const std::optional<std::uint64_t> quick = QuickThousandths(SplitBinary(row.Magnitude));
    EXPECT_EQ(quick.has_value(), row.Decided) << std::hexfloat << row.Magnitude;
    if (quick) {
      EXPECT_EQ(*quick, ReferenceThousandths(row.Magnitude)) << std::hexfloat << row.Magnitude;
    }
  }
  EXPECT_FALSE(QuickThousandths(SplitBinary(0x1p43)));
  EXPECT_FALSE(QuickThousandths(SplitBinary(0x1p-1070))); // subnormal double
}

} // namespace
} // namespace korvane
