// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// The old bytes of a file about to be written over in place, kept in the
// user's state directory ($XDG_STATE_HOME/korvane, by default
// ~/.local/state/korvane, the user's own and no one else's to write) under
// "<device>-<inode>.journal": a header (a magic, the file's absolute path,
// its device and inode, the old and the new length, a checksum of the
// header and the bytes), the new program's first 16 KiB and the old bytes. The journal is written under a temporary name,
// synced, renamed into place and its directory synced before the file's
// first byte may change; it is locked (flock) while its maker lives, so
// that a live run's journal is never taken for a cut-off one. Every failure
// throws InOutError.
class RollbackJournal {
public:
  // Keeps every byte of `file` (open for reading and writing) in a journal
  // for the file at `path`, which `replacement`'s bytes are to go over.
  RollbackJournal(int file, const std::string &path, int replacement);
  ~RollbackJournal();
  RollbackJournal(const RollbackJournal &) = delete;
  RollbackJournal &operator=(const RollbackJournal &) = delete;

  // Makes the file hold exactly the old bytes again, synced.
  void PutBack(int file) const;
  // Removes the journal: the file is no longer to be rolled back, once the
  // directory is synced.
  void Unlink();
  void SyncDirectory();

private:
  void Close() noexcept;

  int Directory = -1;
  int Journal = -1;
  std::string Name;
  // Where the old bytes start in the journal, and how many they are.
  std::uint64_t Start = 0;
  std::uint64_t OldLength = 0;
};

// Makes `to` hold exactly `length` bytes of `from`, read from `fromOffset`
// on, written from its start in large blocks, cut to that length and
// synced.
void CopyOver(int from, std::uint64_t fromOffset, int to, std::uint64_t length);

// An unnamed file for a program that goes in place, until it is whole: in
// the state directory, or in $TMPDIR (/tmp) where that has none.
int UnnamedScratchFile();

// Gives every file that a cut-off run (killed, its power lost) had begun to
// write over its old program back, from the journals the user's state
// directory holds, and returns their paths. A journal is rolled back only
// when it is whole, no live run holds it, and its file is still the one it
// was made for, holds what a cut-off run left and may be locked; a torn
// journal, or one whose file is gone from its disk or holds other bytes
// now, is removed and no file is touched; one whose file is out of reach
// (its disk not mounted) stays for a later start.
std::vector<std::string> RollBackCutOffRuns() noexcept;

} // namespace korvane
