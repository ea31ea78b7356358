// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>

#include "files/in_out_error.h"

namespace korvane {

// Throws the InOutError of the failure that errno holds.
[[noreturn]] inline void ThrowLastError() { throw InOutError(InOutNumberFor(errno)); }

// Checks the result of a call that returns -1 on failure.
inline void Check(long result) {
  if (result == -1)
    ThrowLastError();
}

} // namespace korvane
