// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Slow, exact references for the two number forms, built on the C library's
// exact "%.17Le" expansion and plain digit-string rounding.
namespace korvane::reference {

std::string Fixed(long double value, char separator);
std::string General(long double value, char separator);

} // namespace korvane::reference
