// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/decimal_expansion.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "numbers/binary_parts.h"
#include "runtime/classic_locale.h"

namespace korvane {
namespace {

using Wide = unsigned __int128;

constexpr std::uint64_t Lowest18 = PowerOfTen(17);
constexpr std::uint64_t Beyond18 = PowerOfTen(18);
constexpr int LargestFivePower = 27; // 5^27 < 2^63, so m * 5^k < 2^127

constexpr std::array<std::uint64_t, LargestFivePower + 1> PowersOfFive = [] {
  std::array<std::uint64_t, LargestFivePower + 1> powers{};
  powers[0] = 1;
  for (int i = 1; i <= LargestFivePower; ++i)
    powers[i] = powers[i - 1] * 5;
  return powers;
}();

// floor(magnitude * 10^scale) and whether the dropped fraction is above,
// at or below one half; exact.
struct ScaledValue {
  Wide Whole;
  int HalfComparison;
};

ScaledValue Scale(BinaryParts parts, int scale) {
  const Wide product = static_cast<Wide>(parts.Mantissa) * PowersOfFive[scale];
  const int shift = parts.Shift + scale;
  if (shift >= 0) {
    if (shift >= 64 || (product >> (127 - shift)) != 0)
      return {Beyond18, -1};
    return {product << shift, -1};
  }
  const int right = -shift;
  if (right >= 128)
    return {0, -1};
  const Wide remainder = product & ((static_cast<Wide>(1) << right) - 1);
  const Wide half = static_cast<Wide>(1) << (right - 1);
  return {product >> right, remainder > half ? 1 : (remainder == half ? 0 : -1)};
}

// The number of integer digits: exact for magnitudes from 1 to 2^64, where
// the integer part is the mantissa shifted; elsewhere floor(log10(2^(b-1)))
// + 1 for binary exponent b, give or take one (78913 / 2^18 approximates
// log10(2)).
int EstimatedDecimalExponent(BinaryParts parts) {
  if (parts.Shift > -64 && parts.Shift <= 0) {
    const std::uint64_t whole = parts.Mantissa >> -parts.Shift;
    int digits = 1;
    while (digits < 20 && whole >= PowerOfTen(digits))
      ++digits;
    return digits;
  }
  return (((parts.Shift + 63) * 78913) >> 18) + 1;
}

bool FitsFastPath(int scale) { return scale >= 0 && scale <= LargestFivePower; }

// glibc's exact conversion, in the "C" locale so that the decimal point is
// the one byte the digits are read around.
DecimalDigits ExpandWithLibrary(Extended magnitude) {
  char text[48];
  {
    const ClassicLocaleScope classic;
    std::snprintf(text, sizeof text, "%.17Le", magnitude);
  }
  std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
  for (int i = 2; i < 19; ++i)
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  return {digits, std::atoi(text + 20) + 1};
}

} // namespace

DecimalDigits ExpandTo18Digits(Extended magnitude) {
  const BinaryParts parts = SplitBinary(magnitude);
  if (parts.Mantissa == 0)
    return {0, 0};
  int exponent = EstimatedDecimalExponent(parts);
  for (;;) {
    const int scale = 18 - exponent;
    if (!FitsFastPath(scale))
      return ExpandWithLibrary(magnitude);
    const ScaledValue scaled = Scale(parts, scale);
    if (scaled.Whole < Lowest18) {
      --exponent;
      continue;
    }
    if (scaled.Whole >= Beyond18) {
      ++exponent;
      continue;
    }
    auto digits = static_cast<std::uint64_t>(scaled.Whole);
    if (scaled.HalfComparison > 0 || (scaled.HalfComparison == 0 && (digits & 1) != 0))
      ++digits;
    if (digits == Beyond18)
      return {Lowest18, exponent + 1};
    return {digits, exponent};
  }
}

} // namespace korvane
