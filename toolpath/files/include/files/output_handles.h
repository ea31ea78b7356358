// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "files/replacement.h"

namespace korvane {

// What an output file holds open on Linux, where each of its steps (see
// OutputFile, which takes them in its order; output_steps.cpp) is made
// relative to the directory the walk ended in.
//
// A replacement takes the name with the old file's owner, group, mode
// (without setuid and setgid), ACLs and extended attributes. In place,
// nothing of the old file changes during the run, while the new program
// goes into an unnamed file of its own (see UnnamedScratchFile); at the
// commit the old bytes go to a rollback journal, synced, before the new
// ones are copied over them from the start, the length cut and the file
// synced; then the journal goes. A run cut off during that copy (killed,
// any signal, its power lost) leaves a journal from which the next start of
// Korvane puts the old bytes back (see RollBackCutOffRuns); a failure during
// it puts them back at once. Another program that reads the file meanwhile
// sees the old bytes until the commit, then for the copy's length a mix of
// new bytes over old, then the whole new program; one that writes to it
// during the copy has its bytes overwritten.
//
// The old file and the new one are held with a write lock of each kind (OFD
// and BSD flock) for the whole run; a name that another program holds
// locked, in either way, is refused. The kernel's memory devices (/dev/null
// and its kin) are not locked: any number of runs may write there at once.
struct OutputHandles {
  int File = -1;
  int Directory = -1;
  int Newcomer = -1;
  std::optional<Replacement> New;
  // The new program of a file written in place, until the commit.
  int Scratch = -1;
  std::uint64_t Written = 0;
};

} // namespace korvane
