// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "files/file_handle.h"
#include "files/replacement.h"

namespace korvane {

// What an output file holds open on Windows, where each of its steps (see
// OutputFile, which takes them in its order; output_steps.cpp) is made in
// Windows' calls.
//
// A replacement takes the name after its bytes were flushed to the disk:
// over the old file with ReplaceFileW (which keeps the old file's
// attributes, ACLs and streams), to a new name with MoveFileExW written
// through. A file of more than one hard link is written in place: the run
// writes into a replacement too, which the system removes as it is closed,
// and only the commit copies its bytes over the file's, having kept the old
// ones in a rollback journal, which puts them back where the copy fails, or
// at the next start where the run was cut off during the copy; a run
// stopped or killed before the commit leaves the file as it was. A stream is written with WriteFile, which writes
// bytes as they are: no line ends are changed.
//
// For the whole run the old file is held open shut to other writers: other
// programs may read it, none may write it. A file another program has open
// for writing (or a part of which it locked) is refused.
struct OutputHandles {
  FileHandle File = nullptr;
  FileHandle Newcomer = nullptr;
  std::optional<Replacement> New;
};

} // namespace korvane
