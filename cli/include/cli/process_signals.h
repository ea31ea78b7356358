// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// Process-wide signal dispositions, set by the program's entry points.

// Sets SIGPIPE and SIGXFSZ to be ignored, so that a closed pipe or a file
// beyond the size limit fails the write (an error the run reports) instead of
// ending the program.
void IgnoreWriteSignals();

// Catches every signal that would end the program and may be caught
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT and the real-time signals), but for
// those the program was started with ignored (under nohup, say), which stay
// ignored. The handler only records the signal and writes one byte to
// CancelSignalDescriptor(); it is installed
// without SA_RESTART, so a write blocked on a slow reader returns at once. It
// stays installed: a second signal while the run puts the old file back
// cannot cut that short; the program dies of the first one once it is done.
void CatchCancelSignals();

// The first caught signal, or 0.
int CaughtCancelSignal();

// A descriptor that becomes readable when a signal is caught (for an event
// loop to watch).
int CancelSignalDescriptor();

// Ends the program with the default action of the signal, as if it had never
// been caught, so that a shell sees the program die of it.
[[noreturn]] void DieOf(int signal);

} // namespace korvane
