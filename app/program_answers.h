// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace korvane {

// Answers what `korvane` without `generate` is asked on its command line:
// -h/--help and -v/--version (anywhere) answer on standard output without a
// display; a word in the place of a command, and an option that is neither
// these, the window's --decimal-point nor one of Qt's own (-platform,
// -style, -reverse, …), are usage mistakes. Returns
// the exit status when it answered (0; 1 when the answer could not be
// written; 2 for a usage mistake), nothing when the window is to open.
std::optional<int> AnswerCommandLine(int argc, char *argv[]);

} // namespace korvane
