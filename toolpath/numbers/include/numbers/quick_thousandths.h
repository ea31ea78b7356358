// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "numbers/binary_parts.h"

namespace korvane {

// The fixed form's rounding of a magnitude to whole thousandths, decided from
// the exact binary value without the 18-digit expansion whenever the
// expansion cannot change the outcome.
//
// With magnitude * 1000 = q + r exactly, 0 <= r < 1, and the magnitude below
// 2^43 < 10^13, the 18-digit expansion keeps at least five decimals, so it
// rounds r to a multiple of 1/100 or finer. Then r >= 1/2 rounds to at least
// a half, giving q + 1 (also when r rounds up to a whole one), and
// r < 1/2 - 1/128 rounds to less than a half, giving q. Returns nothing for r
// in between, and for magnitudes outside 2^-60 to 2^43: the expansion decides
// those.
inline std::optional<std::uint64_t> QuickThousandths(BinaryParts parts) {
  using Wide = unsigned __int128;
  constexpr int LowestPower = -60;
  constexpr int HighestPower = 42;
  constexpr std::uint64_t Half = std::uint64_t{1} << 63;
  constexpr std::uint64_t Undecided = std::uint64_t{1} << 57; // 1/128 of a thousandth
  if (parts.Mantissa == 0)
    return std::nullopt;
  // The magnitude lies in [2^power, 2^(power + 1)).
  const int power = 63 - __builtin_clzll(parts.Mantissa) + parts.Shift;
  const int right = -parts.Shift;
  if (power < LowestPower || power > HighestPower || right < 1 || right > 127)
    return std::nullopt;
  const Wide product = static_cast<Wide>(parts.Mantissa) * 1000;
  const auto whole = static_cast<std::uint64_t>(product >> right);
  // The fraction's leading 64 bits, truncated.
  const auto fraction = static_cast<std::uint64_t>((product << (128 - right)) >> 64);
  if (fraction - (Half - Undecided) < Undecided) [[unlikely]]
    return std::nullopt;
  return whole + (fraction >= Half ? 1 : 0);
}

} // namespace korvane
