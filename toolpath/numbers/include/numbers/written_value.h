// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace korvane {

// The double a reader of a program takes a written number for: the nearest
// one to the decimal the text writes, as a correctly rounded reading gives
// it. The text is a number as the fixed or the general form writes it with
// this separator: a minus, digits, the separator and digits, and "E", a sign
// and digits ("-31,451", "800", "1,5E20"). Nothing when the text is not of
// that shape. A number beyond the double range is read as a correctly
// rounding reader takes it: infinite, or zero when it is too small.
std::optional<double> WrittenValue(std::string_view text, char separator);

} // namespace korvane
