// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "runtime/user_error.h"

namespace korvane {

// A parameter text that is no number: "'<text>' is not a valid floating
// point value", with the whole text as typed.
class ConversionError : public UserError {
public:
  explicit ConversionError(std::string_view text);
};

// Reads a parameter text as a number: spaces (code 32 only), an optional
// sign, digits, optionally the separator and digits (at least one digit or
// the separator), optionally E or e with an optional sign and digits (taken
// while the exponent read so far is below 500), spaces, nothing else. The
// value is computed in extended precision and rounded to a double: a text
// that does not match, or whose value exceeds the extended range, is a
// ConversionError; a value beyond the double range is a floating-point
// overflow; a value too small for a double becomes zero.
double ParseNumber(std::string_view text, char separator);

// The same with the current decimal separator.
double ParseNumber(std::string_view text);

} // namespace korvane
