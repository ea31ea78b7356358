// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "files/file_target.h"

namespace korvane {

// The descriptor a program's bytes are written to, and what makes them the
// file of that name. A regular file (or a new one) is replaced all at once:
// the bytes go to a new file beside it, created exclusively with the old
// file's permissions (or a new file's), which takes the name only on Commit,
// after its data reached the disk; until then the name keeps what it had, and
// a file that never commits is removed. What a killed run could not remove
// (a replacement nobody holds locked) goes at the next run's start. A device or pipe in the name's place,
// or a file in a directory Korvane may not write, is written in place.
//
// The old file and the new one are both held with a write lock of each kind
// (POSIX/OFD and BSD flock) for the whole run, so other programs that ask for
// either are refused; a name that another program holds locked, in either
// way, shared or exclusive, is refused with I/O error 32 and left as it was.
// A read-only file and a directory in the name's place give "File access
// denied". Every failure throws InOutError.
class OutputFile {
public:
  explicit OutputFile(const char *name);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  int Descriptor() const { return File; }
  // Whether writes may find the descriptor not ready (a pipe or device,
  // opened without blocking so that nobody at the other end can hang the
  // program).
  bool MayWait() const { return !Regular; }

  // Refuses (I/O error 32) a regular file that another program has changed
  // or taken away since it was opened: its length is not the `length` bytes
  // written, or its name no longer leads to it.
  void CheckUntouched(std::uint64_t length) const;
  // Makes the written bytes the file of that name: syncs them, closes the
  // file and, when replacing, renames it over the name and syncs the
  // directory.
  void Commit();

private:
  void OpenOld();
  void CreateReplacement();
  void OpenInPlace();
  void Discard();

  FileTarget Target;
  int Old = -1;
  int File = -1;
  bool Regular = true;
  int Directory = -1;
  std::string Replacement;
  bool Committed = false;
};

} // namespace korvane
