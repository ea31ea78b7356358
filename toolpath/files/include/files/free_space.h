// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <limits>

namespace korvane {

// Space of unknown size: a stream in the file's place (a device, a pipe,
// standard output), or a file system that cannot be asked or keeps no
// blocks.
inline constexpr std::uint64_t UnknownSpace = std::numeric_limits<std::uint64_t>::max();

// The bytes a file of this name could take where it would really be written
// (in the directory of the file a symbolic link leads to): the free space of
// that file system (with the blocks kept for the superuser when Korvane runs
// as one), plus the blocks of an old file written in place, which truncating
// it frees. An old file that is replaced frees nothing until the new one is
// whole. Throws InOutError when the name cannot be looked at.
std::uint64_t SpaceForFile(const char *name);

using FreeSpaceProbe = std::uint64_t (*)(const char *name);

} // namespace korvane
