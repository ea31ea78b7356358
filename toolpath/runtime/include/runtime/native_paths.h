// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace korvane {

// The characters that end a directory in a path of this system.
inline constexpr std::string_view PathSeparators = "/";

} // namespace korvane
