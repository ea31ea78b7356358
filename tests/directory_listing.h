// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace korvane::testing {

// Every entry of a directory by name: a regular file's bytes, "<link to X>"
// for a symbolic link, "<other>" for anything else.
using DirectoryListing = std::map<std::string, std::string>;

DirectoryListing ListDirectory(const std::filesystem::path &directory = ".");

} // namespace korvane::testing
