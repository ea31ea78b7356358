// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>

namespace korvane {

// Opens the named file to read its bytes; the name is bytes on POSIX
// systems and UTF-8 on Windows. Null, with errno set, when it cannot.
std::FILE *OpenProgramInput(const std::string &name);

} // namespace korvane
