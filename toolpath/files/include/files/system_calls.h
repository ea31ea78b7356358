// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/system_call_list.h"

namespace korvane {

// Every system call the file layer makes, as one table of functions (the
// system's own by default), so that tests can fail any of them in turn.
struct SystemCalls {
// Turns one entry into one member: X(Close, int, (int descriptor)) becomes int(*Close)(int
// descriptor);. The parameter list carries its own parentheses so that its commas do not split it
// into several macro arguments, and those around *name make the member a pointer to a function
// rather than a function that returns a pointer. The parameters are fixed even where the C
// library's are not: open takes its mode as a variable argument, so its address does not fit Open,
// and callers pass a mode every time, 0 when nothing is created.
#define KORVANE_SYSTEM_CALL_MEMBER(name, result, parameters) result(*name) parameters;
  // No semicolon follows, since each expansion ends with its own. The member macro is dropped
  // right after this use, but the list stays defined, so other code can expand it with a macro of
  // its own and keep the same names, types and order.
  KORVANE_SYSTEM_CALLS(KORVANE_SYSTEM_CALL_MEMBER)
#undef KORVANE_SYSTEM_CALL_MEMBER
};

// The system's own calls.
const SystemCalls &LibraryCalls();

// The table in use.
const SystemCalls &Calls();

// Puts another table in use (tests only); returns the one it replaces.
SystemCalls ReplaceSystemCalls(const SystemCalls &calls);

} // namespace korvane
