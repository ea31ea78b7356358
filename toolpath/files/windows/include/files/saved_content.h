// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "files/file_handle.h"

namespace korvane {

// A copy of a file's bytes, kept in a hidden temporary file that the
// system removes when it is closed (in the user's temporary directory; in
// memory where that cannot hold it), so that a file written in place can
// be given its old content back. Every failure throws InOutError.
class SavedContent {
public:
  // Copies everything the file holds, read from its start.
  explicit SavedContent(FileHandle file);
  ~SavedContent();
  SavedContent(const SavedContent &) = delete;
  SavedContent &operator=(const SavedContent &) = delete;

  // Makes the file hold exactly the saved bytes again and flushes it.
  void RestoreInto(FileHandle file) const;

private:
  FileHandle Copy = nullptr;
  std::string InMemory;
};

} // namespace korvane
