// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace korvane::testing {

// An unnamed file in the current directory that holds the bytes, open for
// reading and writing, as a run holds its new program before it goes in
// place; the caller closes it.
int UnnamedCopy(const std::string &bytes);

} // namespace korvane::testing
