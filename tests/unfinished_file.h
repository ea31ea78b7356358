// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>

namespace korvane::testing {

// The bytes written so far into the largest unnamed file that any process
// holds open in the directory (0 while there is none): a running Korvane's
// program before it has its name.
std::uintmax_t UnfinishedFileSize(const std::filesystem::path &directory);

// Waits (as long as only a hang outlasts) until such a file in the current directory holds
// more than `bytes`.
bool UnfinishedFileGrows(std::uintmax_t bytes = 100000);

} // namespace korvane::testing
