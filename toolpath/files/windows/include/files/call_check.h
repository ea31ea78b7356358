// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {

// The system's code of the calling thread's last failure, never 0: a call
// that failed without saying why is reported as a general failure.
inline int LastError() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

// Throws the InOutError of the failure that GetLastError holds.
[[noreturn]] inline void ThrowLastError() { throw InOutError(InOutNumberFor(LastError())); }

// Checks the result of a call that returns FALSE on failure.
inline void Check(BOOL result) {
  if (!result)
    ThrowLastError();
}

// Checks a handle that a call returns, INVALID_HANDLE_VALUE on failure.
inline HANDLE CheckHandle(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE)
    ThrowLastError();
  return handle;
}

} // namespace korvane
