// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "files/in_out_error.h"
#include "files/system_calls.h"

namespace korvane {

// The system's code of the calling thread's last failure, never 0: a call
// that failed without saying why is reported as a general failure.
inline int LastError() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

// Throws the InOutError of the named call's failure that GetLastError
// holds, on the path when the caller knows it (see FailedCall).
[[noreturn]] inline void ThrowLastError(const char *call, const std::string &path = "") {
  throw CallFailure(call, LastError(), path);
}

// Checks the result of the named call, which returns FALSE on failure.
inline void Check(const char *call, BOOL result, const std::string &path = "") {
  if (!result)
    ThrowLastError(call, path);
}

// Checks a handle that the named call returns, INVALID_HANDLE_VALUE on
// failure.
inline HANDLE CheckHandle(const char *call, HANDLE handle, const std::string &path = "") {
  if (handle == INVALID_HANDLE_VALUE)
    ThrowLastError(call, path);
  return handle;
}

} // namespace korvane
