// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "files/file_handle.h"

namespace korvane {

// What one look at an open file saw.
struct FileStatus {
  std::uint32_t Attributes = 0;
  std::uint32_t Volume = 0;
  std::uint64_t Index = 0;
  std::uint32_t Links = 0;
};

// Whether two looks saw the same file (volume and file index).
inline bool SameFile(const FileStatus &a, const FileStatus &b) {
  return a.Volume == b.Volume && a.Index == b.Index;
}

// Looks at an open file; throws InOutError when that fails.
FileStatus StatusOf(FileHandle file);

// How many bytes an open file holds; throws InOutError when that cannot be
// told.
std::uint64_t LengthOf(FileHandle file);

// Whether the path still leads to the open file, not following a link; a
// name that is gone does not. Any other failure to tell throws InOutError.
bool StillNamed(FileHandle file, const std::wstring &path);

} // namespace korvane
