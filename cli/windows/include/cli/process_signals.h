// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// The console's cancel events, caught by the command line's entry point.
// Windows sends no SIGPIPE or SIGXFSZ: a write to a closed pipe or beyond
// a limit fails, and the run reports it.

// Catches Ctrl-C, Ctrl-Break and the closing of the console (as well as the
// user logging off and the system shutting down) as SIGINT does on Linux: the
// handler only records the event. A Ctrl-C the program was started with
// ignored (a process group of its own) stays ignored. After a close, the
// system ends the process once the handler returns, so the handler waits
// there for the run to put things back and end the process itself.
void CatchCancelSignals();

// The signal number of the first caught event (SIGINT for Ctrl-C, SIGBREAK
// for Ctrl-Break, SIGTERM for the others), or 0.
int CaughtCancelSignal();

// Ends the program as a console program that Ctrl-C ended ends
// (STATUS_CONTROL_C_EXIT), so that a batch file sees it stopped.
[[noreturn]] void DieOf(int signal);

} // namespace korvane
