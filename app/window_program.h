// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane {

// The window is a program of its own, korvane-window, so that the command
// line never loads the window's libraries. Starts it in this program's
// place (on Linux it replaces this process; on Windows this program waits
// for it and ends with its status), found at its place relative to this
// program's own file, with the same arguments but for the first, which
// becomes this program's file; if that fails, says why on standard error
// and returns 1.
int StartWindowProgram(char *argv[]);

} // namespace korvane
