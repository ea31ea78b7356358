// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_handle.h"

namespace korvane {

// The old bytes of a file about to be written over in place, kept in the
// user's own directory of journals (%LOCALAPPDATA%\korvane\journals, which
// inherits the user's profile's access: no one else's to write) under
// "<volume serial>-<file index>.journal", in hexadecimal, in the form of
// journal_form.h (the path in UTF-16). The journal is written under a
// temporary name, flushed and moved into place written through before the
// file's first byte may change. Its run holds it open for writing, sharing
// only its removal (which moving it into place needs): a start, which opens
// a journal sharing no writing, is refused a live run's journal with a
// sharing violation and so never takes it for a cut-off one. Every failure
// throws InOutError.
class RollbackJournal {
public:
  // Keeps every byte of `file` (open for reading and writing) in a journal
  // for the file at `path` (a full path), which `replacement`'s bytes are to
  // go over.
  RollbackJournal(FileHandle file, const std::wstring &path, FileHandle replacement);
  ~RollbackJournal();
  RollbackJournal(const RollbackJournal &) = delete;
  RollbackJournal &operator=(const RollbackJournal &) = delete;

  // Makes the file hold exactly the old bytes again, flushed.
  void PutBack(FileHandle file) const;
  // Removes the journal: the file is no longer to be rolled back.
  void Remove();
  // Where the journal lies, in UTF-8.
  std::string Where() const;

private:
  FileHandle Journal = nullptr;
  std::wstring Path;
  // Where the old bytes start in the journal, and how many they are.
  std::uint64_t Start = 0;
  std::uint64_t OldLength = 0;
};

// Makes `to` hold exactly `length` bytes of `from`, read from `fromOffset`
// on, written from its start in large blocks, cut to that length and
// flushed.
void CopyOver(FileHandle from, std::uint64_t fromOffset, FileHandle to, std::uint64_t length);

// Gives every file that a cut-off run (killed, its power lost) had begun to
// write over its old program back, from the journals of the user's
// directory of journals, and returns their paths in UTF-8. A journal is
// rolled back only when it is whole, no live run holds it, and its file is
// still the one it was made for (volume and file index), holds what a
// cut-off run left and may be opened shut to other writers; a torn journal,
// or one whose file is gone from a directory still on its volume or holds
// other bytes now, is removed and no file is touched; one whose file is out
// of reach (its volume not there, or held by another program) stays for a
// later start.
std::vector<std::string> RollBackCutOffRuns() noexcept;

} // namespace korvane
