// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>

namespace korvane {

// A copy of a file's bytes, kept in an unnamed temporary file (in $TMPDIR or
// /tmp; in memory where that cannot hold it) so that a file written in place
// can be given its old content back. Every failure throws InOutError.
class SavedContent {
public:
  // Copies everything the descriptor holds, read from its start.
  explicit SavedContent(int file);
  ~SavedContent();
  SavedContent(const SavedContent &) = delete;
  SavedContent &operator=(const SavedContent &) = delete;

  // Empties the file but keeps room for the saved bytes reserved past its
  // end, where the file system can: the blocks freed are taken back at
  // once, before anyone else can fill them.
  void EmptyKeepingRoom(int file) const;

  // Makes the file hold exactly the saved bytes again, in the room kept for
  // them, and syncs it. The file's descriptor may be in append mode.
  void RestoreInto(int file) const;

  // The saved bytes' length.
  off_t Length() const { return SavedLength; }

  // Keeps the saved bytes under a name of their own in the temporary
  // directory, for when they cannot go back: returns that name, "" when
  // they could not be kept.
  std::string Keep(const std::string &fileName) const noexcept;

private:
  void CopyAll(int file);

  int Copy = -1;
  bool InTemporaryDirectory = false;
  off_t SavedLength = 0;
};

} // namespace korvane
