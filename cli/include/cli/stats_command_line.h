// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// `korvane stats [--json] FILE`: reads a program Korvane wrote, with the
// file's own decimal separator, and tells what it will do, a figure a line
// on standard output (numbers with the decimal separator in force), or with
// --json as one JSON object {"file": ..., "statistics": {...}}, the object
// `korvane generate --json` gives. A file it cannot read is refused on
// standard error with the line and what is wrong there. Returns the exit
// status: 0 told, 1 refused, 2 a usage mistake.
int RunStatsCommand(int argc, char *argv[]);

} // namespace korvane
