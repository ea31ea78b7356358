// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// `korvane generate [options]`: writes one program as the window's button
// does, without a window or a display. Prints a summary line (the file, its
// points per pass, the seed) or "korvane: <error text>" on standard error,
// and with --json the outcome as one JSON object. Returns the exit status: 0
// done, 1 refused or failed, 2 a usage mistake. A run cancelled by a
// signal (CatchCancelSignals) leaves the old file and the program dies of
// that signal.
int RunGenerateCommand(int argc, char *argv[]);

} // namespace korvane
