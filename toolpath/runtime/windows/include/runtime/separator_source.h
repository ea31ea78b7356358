// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Where the decimal separator comes from, as help texts name it.
inline constexpr const char *SeparatorSource = "the regional settings";

} // namespace korvane
