// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "runtime/extended.h"

namespace korvane {

// The longest fixed text: a minus, 18 whole digits (a magnitude that rounds
// to 10^18 or more goes to the general form), the separator, three decimals.
inline constexpr std::size_t LongestFixedText = 1 + 18 + 1 + 3;
// The longest general text: a minus, 15 significant digits with the
// separator after the first, "E-" and the four digits of the smallest
// extended exponent ("-3,64519953188247E-4951"). Positional texts are shorter:
// at most a minus, "0,000" and 15 digits.
inline constexpr std::size_t LongestGeneralText = 1 + 15 + 1 + 2 + 4;
inline constexpr std::size_t LongestNumberText =
    LongestFixedText > LongestGeneralText ? LongestFixedText : LongestGeneralText;
// The writers put out whole numbers two digits at a time, so they may write
// one byte past the end of their text.
inline constexpr std::size_t NumberTextSlack = 1;
// The room a caller gives either form.
inline constexpr std::size_t NumberTextCapacity = LongestNumberText + NumberTextSlack;

// Fixed form: the magnitude expanded exactly to 18 significant digits, then
// rounded to three decimals, halves away from zero (the fourth decimal digit
// decides); a minus sign only for a negative value that does not round to
// zero; no grouping. A rounded magnitude of 10^18 or more is written in the
// general form instead. Writes at out, using up to NumberTextCapacity bytes
// there, and returns the end of the text.
char *AppendFixed(char *out, Extended value, char separator);
// The same for a double, as the extended value it converts to exactly.
char *AppendFixed(char *out, double value, char separator);

// General form: up to 15 significant digits, rounded halves away from zero on
// the 18-digit expansion, trailing zeros dropped; scientific ("1,5E20",
// "1E-5") when the decimal exponent of 0.d1d2... is above 15 or below -3.
// Writes at out, using up to NumberTextCapacity bytes there, and returns the
// end of the text.
char *AppendGeneral(char *out, Extended value, char separator);

// The general form with the current decimal separator.
std::string FormatGeneral(Extended value);

} // namespace korvane
