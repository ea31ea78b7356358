// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace korvane::testing {

// Whether any process holds an unnamed file open in the directory, of any
// size: a running Korvane's program before it has its name.
bool HoldsUnfinishedFile(const std::filesystem::path &directory);

// Waits (as long as only a hang outlasts) until a process holds such a file
// in the directory. How much the run has written by then depends on the
// machine's speed, for a run held at its progress bar stops half a second
// into it; that it has begun its file does not.
bool UnfinishedFileOpens(const std::filesystem::path &directory = std::filesystem::current_path());

} // namespace korvane::testing
