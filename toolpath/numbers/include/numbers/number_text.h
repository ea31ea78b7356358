// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "runtime/extended.h"

namespace korvane {

// Room for the longest text either form writes.
inline constexpr std::size_t NumberTextCapacity = 40;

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
