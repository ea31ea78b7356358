#include "toolpath/decimal_expansion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvane {
namespace {

using Wide = unsigned __int128;

constexpr std::uint64_t Lowest18 = PowerOfTen(17);
constexpr std::uint64_t Beyond18 = PowerOfTen(18);
constexpr int LargestFivePower = 27; // 5^27 < 2^63, so m * 5^k < 2^127

constexpr std::uint64_t PowerOfFive(int exponent) {
  std::uint64_t power = 1;
  for (int i = 0; i < exponent; ++i)
    power *= 5;
  return power;
}

// The 64-bit mantissa and binary exponent: magnitude = Mantissa * 2^Shift.
struct BinaryParts {
  std::uint64_t Mantissa;
  int Shift;
};

BinaryParts SplitBinary(Extended magnitude) {
  int exponent = 0;
  const Extended fraction = std::frexp(magnitude, &exponent);
  return {static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

// floor(magnitude * 10^scale) and whether the dropped fraction is above,
// at or below one half; exact.
struct ScaledValue {
  Wide Whole;
  int HalfComparison;
};

ScaledValue Scale(BinaryParts parts, int scale) {
  const Wide product = static_cast<Wide>(parts.Mantissa) * PowerOfFive(scale);
  const int shift = parts.Shift + scale;
  if (shift >= 0)
    return {product << shift, -1};
  const int right = -shift;
  if (right >= 128)
    return {0, -1};
  const Wide remainder = product & ((static_cast<Wide>(1) << right) - 1);
  const Wide half = static_cast<Wide>(1) << (right - 1);
  return {product >> right, remainder > half ? 1 : (remainder == half ? 0 : -1)};
}

int EstimatedDecimalExponent(int binaryExponent) {
  return static_cast<int>(std::floor((binaryExponent - 1) * 0.30102999566398119521)) + 1;
}

bool FitsFastPath(int scale) { return scale >= 0 && scale <= LargestFivePower; }

DecimalDigits ExpandWithLibrary(Extended magnitude) {
  char text[48];
  std::snprintf(text, sizeof text, "%.17Le", magnitude);
  std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
  for (int i = 2; i < 19; ++i)
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  return {digits, std::atoi(text + 20) + 1};
}

} // namespace

DecimalDigits ExpandTo18Digits(Extended magnitude) {
  const BinaryParts parts = SplitBinary(magnitude);
  int exponent = EstimatedDecimalExponent(parts.Shift + 64);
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
