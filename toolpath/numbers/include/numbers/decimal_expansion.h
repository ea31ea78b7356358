// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "runtime/extended.h"

namespace korvane {

// A positive value rounded to 18 significant decimal digits:
// value ~ 0.d1 d2 ... d18 x 10^Exponent, with Digits = d1 d2 ... d18 in
// [10^17, 10^18).
struct DecimalDigits {
  std::uint64_t Digits;
  int Exponent;
};

// 10^0 ... 10^19, kept at namespace scope so that a lookup reads the one
// table rather than building a copy of it on the stack at every call.
inline constexpr std::uint64_t PowersOfTen[20] = {1ULL,
                                                  10ULL,
                                                  100ULL,
                                                  1000ULL,
                                                  10000ULL,
                                                  100000ULL,
                                                  1000000ULL,
                                                  10000000ULL,
                                                  100000000ULL,
                                                  1000000000ULL,
                                                  10000000000ULL,
                                                  100000000000ULL,
                                                  1000000000000ULL,
                                                  10000000000000ULL,
                                                  100000000000000ULL,
                                                  1000000000000000ULL,
                                                  10000000000000000ULL,
                                                  100000000000000000ULL,
                                                  1000000000000000000ULL,
                                                  10000000000000000000ULL};

// 10^exponent for exponent 0 ... 19.
inline constexpr std::uint64_t PowerOfTen(int exponent) { return PowersOfTen[exponent]; }

// Expands a finite, positive value, exactly as stored, to 18 significant
// digits, the 18th rounded to nearest with ties to even. Exact 128-bit
// integer arithmetic for magnitudes from about 1e-9 to 1e18; beyond that the
// C library's exact conversion.
DecimalDigits ExpandTo18Digits(Extended magnitude);

} // namespace korvane
