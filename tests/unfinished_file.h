// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace korvane::testing {

// The bytes written so far into the unnamed file a running Korvane process
// holds open for its program (0 while it has none).
std::uintmax_t UnfinishedFileSize(pid_t process);

// Waits (up to ten seconds) until that file holds more than `bytes`.
bool UnfinishedFileGrows(pid_t process, std::uintmax_t bytes = 100000);

} // namespace korvane::testing
