// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// The window's own option, "--decimal-point" anywhere on its command line:
// every number is read and written with a point, whatever the locale, and
// the Z factor starts as "0.5". Takes it out of the arguments, so that Qt
// sees only its own.
inline constexpr const char *DecimalPointOption = "--decimal-point";

void TakeWindowOptions(int &argc, char *argv[]);

} // namespace korvane
