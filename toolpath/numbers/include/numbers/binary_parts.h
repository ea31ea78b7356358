// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/extended.h"

namespace korvane {

// A finite, non-negative value as an integer mantissa and a binary exponent:
// magnitude = Mantissa * 2^Shift.
struct BinaryParts {
  std::uint64_t Mantissa;
  int Shift;
};

// Reads the x87 extended layout directly: 64-bit mantissa with explicit
// integer bit, then 15 exponent bits biased by 16383.
inline BinaryParts SplitBinary(Extended magnitude) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &magnitude, sizeof bytes);
  std::uint64_t mantissa;
  std::memcpy(&mantissa, bytes, sizeof mantissa);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
  return {mantissa, (biased == 0 ? 1 : biased) - 16383 - 63};
}

// Reads the IEEE double layout: 52 stored mantissa bits below an implicit
// integer bit (absent for subnormals), 11 exponent bits biased by 1023.
inline BinaryParts SplitBinary(double magnitude) {
  constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 52;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t stored = bits & (IntegerBit - 1);
  if (biased == 0)
    return {stored, 1 - 1023 - 52};
  return {stored | IntegerBit, biased - 1023 - 52};
}

} // namespace korvane
