// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

  // Makes the file hold exactly the saved bytes again and syncs it. The
  // file's descriptor may be in append mode.
  void RestoreInto(int file) const;

private:
  void CopyAll(int file) const;

  int Copy = -1;
};

} // namespace korvane
